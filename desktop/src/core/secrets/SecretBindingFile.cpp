#include "core/secrets/SecretBindingFile.h"

#include "core/io/FileIo.h"
#include "core/io/SmallFile.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/secrets/SecretBindingException.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <system_error>
#include <utility>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view What = "its note of which project and server each saved password and secret is for";

[[noreturn]] void Unreadable(const fs::path& path, const std::string& reason) {
    throw SecretBindingException("Wrenhold cannot read " + path.string() + ", " + std::string(What) + " (" + reason +
                                 "), so it uses none of them. Move that file away, then save each password and "
                                 "secret again for its project.");
}

std::optional<std::string> Text(const boost::json::object& entry, std::string_view name) {
    const boost::json::value* value = entry.if_contains(name);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return std::string(value->get_string());
}

}  // namespace

SecretBindingFile::SecretBindingFile(fs::path path) : path_(std::move(path)) {}

SecretBindingFile::Record SecretBindingFile::Load(const CancelToken& token) const {
    std::optional<std::string> bytes;
    try {
        bytes = ReadSmallFile(path_, MaxBytes, token);
    } catch (const fs::filesystem_error& e) {
        if (e.code() == std::errc::no_such_file_or_directory) return {};
        Unreadable(path_, e.code().message());
    }
    if (!bytes) Unreadable(path_, "it is not a regular file of at most 1 MB");
    boost::json::value root;
    try {
        root = ParseJson(*bytes, JsonReadOptions{}, token);
    } catch (const JsonReadError&) {
        Unreadable(path_, "it is not the JSON Wrenhold writes there");
    }
    if (!root.is_object()) Unreadable(path_, "it is not the JSON Wrenhold writes there");
    Record record;
    for (const auto& [name, value] : root.get_object()) {
        std::optional<std::string> project;
        std::optional<std::string> destination;
        if (value.is_object()) {
            project = Text(value.get_object(), "project");
            destination = Text(value.get_object(), "destination");
        }
        if (!project || !destination) Unreadable(path_, "the entry " + std::string(name) + " is damaged");
        record.insert_or_assign(std::string(name), SecretUse{.Project = std::move(*project),
                                                             .Destination = std::move(*destination)});
    }
    return record;
}

void SecretBindingFile::Write(const Record& record, const CancelToken& token) const {
    boost::json::object root;
    for (const auto& [name, use] : record) {
        boost::json::object entry;
        entry["project"] = use.Project;
        entry["destination"] = use.Destination;
        root[name] = std::move(entry);
    }
    try {
        if (const fs::path folder = path_.parent_path(); !folder.empty()) fs::create_directories(folder);
        ReplaceFile(path_, WriteIndentedJson(root, JsonWriteOptions{}) + "\n", FileAccess::UserOnly, token);
    } catch (const fs::filesystem_error& e) {
        throw SecretBindingException("Wrenhold cannot write " + path_.string() + ", " + std::string(What) + " (" +
                                     e.code().message() + "). Make sure that folder can be written to, then try again.");
    }
}

bool SecretBindingFile::Allows(std::string_view name, const SecretUse& use, const CancelToken& token) {
    const std::lock_guard lock(mutex_);
    Record record = Load(token);
    if (const auto found = record.find(name); found != record.end()) return found->second == use;
    // A secret saved before the record was kept, or by another program, belongs to its first use.
    record.insert_or_assign(std::string(name), use);
    Write(record, token);
    return true;
}

SecretUses SecretBindingFile::Replace(const SecretUses& uses, const CancelToken& token) {
    const std::lock_guard lock(mutex_);
    Record record = Load(token);
    SecretUses earlier;
    for (const auto& [name, use] : uses) {
        const auto found = record.find(name);
        earlier.insert_or_assign(name, found == record.end() ? std::nullopt : std::optional<SecretUse>(found->second));
        if (use) {
            record.insert_or_assign(name, *use);
        } else if (found != record.end()) {
            record.erase(found);
        }
    }
    Write(record, token);
    return earlier;
}

}  // namespace wrenhold::core
