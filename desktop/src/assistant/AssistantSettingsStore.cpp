#include "assistant/AssistantSettingsStore.h"

#include "core/io/FileIo.h"
#include "core/io/TextDecoding.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <system_error>

namespace wrenhold::assistant {
namespace {

namespace fs = std::filesystem;

// The shape of the file: three optional texts. A member of another JSON type makes the whole
// file unreadable, as a strict reader of that shape refuses it.
struct SettingsFile {
    std::optional<std::string> Provider;
    std::optional<std::string> Endpoint;
    std::optional<std::string> Model;
};

bool ReadText(const boost::json::object& root, std::string_view name, std::optional<std::string>& into) {
    const boost::json::value* value = root.if_contains(name);
    if (value == nullptr || value->is_null()) return true;
    if (!value->is_string()) return false;
    into = std::string(value->get_string());
    return true;
}

std::optional<SettingsFile> ReadShape(std::string_view text) {
    boost::json::value root;
    try {
        root = core::ParseJson(text, core::JsonReadOptions{});
    } catch (const core::JsonReadError&) {
        return std::nullopt;
    }
    if (!root.is_object()) return std::nullopt;  // null, or a value of another shape
    SettingsFile file;
    const boost::json::object& object = root.get_object();
    if (!ReadText(object, "provider", file.Provider) || !ReadText(object, "endpoint", file.Endpoint) ||
        !ReadText(object, "model", file.Model)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace

std::optional<AssistantSettings> AssistantSettingsStore::Read(std::string_view text) {
    const std::optional<SettingsFile> file = ReadShape(text);
    if (!file) return std::nullopt;
    const std::optional<AssistantProvider> provider = AssistantSettings::Parse(file->Provider);
    if (!provider) return std::nullopt;
    AssistantSettings settings{*provider, std::nullopt, {}};
    if (!text::IsBlank(file->Endpoint)) settings.Endpoint = file->Endpoint;
    if (file->Model) {
        settings.Model = *file->Model;
    } else if (*provider == AssistantProvider::Anthropic) {
        settings.Model = std::string(AssistantSettings::DefaultAnthropicModel);
    }
    return settings;
}

std::optional<AssistantSettings> AssistantSettingsStore::Load() const {
    std::string bytes;
    try {
        bytes = core::ReadFileBytes(path_);
    } catch (const fs::filesystem_error& e) {
        if (e.code() == std::errc::no_such_file_or_directory) return std::nullopt;
        throw;
    }
    return Read(core::DecodeText(bytes));
}

std::string AssistantSettingsStore::Write(const AssistantSettings& checked) {
    boost::json::object root;
    root["provider"] = text::ToLower(checked.ProviderName());
    if (checked.Endpoint) root["endpoint"] = *checked.Endpoint;
    root["model"] = checked.Model;
    return core::WriteIndentedJson(root, core::JsonWriteOptions{.NewLine = "\r\n", .IndentSize = 2}) + "\r\n";
}

AssistantSettings AssistantSettingsStore::Save(const AssistantSettings& settings) const {
    AssistantSettings checked = settings.Checked();
    if (const fs::path folder = path_.parent_path(); !folder.empty()) fs::create_directories(folder);
    core::ReplaceFile(path_, Write(checked));
    return checked;
}

}  // namespace wrenhold::assistant
