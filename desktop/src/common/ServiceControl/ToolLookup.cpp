#include "common/ServiceControl/ToolLookup.h"

#include "core/text/Text.h"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ToolName = "wrenhold";

bool IsProgram(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// Why someone other than the user and root could change the entry itself; none when no one can.
// Writing to a sticky folder lets others add entries, but not move or replace one they do not own.
std::optional<std::string> WhyOthersCanChangeEntry(const struct stat& info, const std::string& subject, uid_t user) {
    if (info.st_uid != 0 && info.st_uid != user) {
        return fmt::format("{} belongs to user {}, who is neither you nor root", subject, info.st_uid);
    }
    if (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) return std::nullopt;
    if ((info.st_mode & S_IWOTH) != 0) return fmt::format("{} can be changed by every user", subject);
    if ((info.st_mode & S_IWGRP) != 0) return fmt::format("{} can be changed by its group", subject);
    return std::nullopt;
}

// Why someone other than the user and root could change the file or a folder from it up to "/";
// `real` is a full path without links. Each entry is looked at itself (lstat), so a link that
// appeared since the path was resolved is no way around the check.
std::optional<std::string> WhyOthersCanChangeReal(const fs::path& real, const std::string& fileSubject, uid_t user) {
    struct stat info {};
    if (::lstat(real.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) {
        return fmt::format("the file {} changed while it was looked at", real.string());
    }
    if (auto why = WhyOthersCanChangeEntry(info, fileSubject, user)) return why;
    for (fs::path folder = real.parent_path();; folder = folder.parent_path()) {
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return fmt::format("the folder {} changed while it was looked at", folder.string());
        }
        if (auto why = WhyOthersCanChangeEntry(info, "the folder " + folder.string(), user)) return why;
        if (folder == folder.root_path()) return std::nullopt;
    }
}

// Takes the candidate when it is a program no one else can change, by the very path that was
// checked; notes why when it is one that others can change.
bool Take(const fs::path& candidate, uid_t user, ToolSearch& search) {
    if (!IsProgram(candidate)) return false;
    std::error_code error;
    const fs::path real = fs::canonical(candidate, error);
    if (error) return false;
    const std::optional<std::string> why =
        WhyOthersCanChangeReal(real, real == candidate ? "the file itself" : "the file " + real.string(), user);
    if (why) {
        search.Refused.push_back(fmt::format("Passed over {}, as {}.", candidate.string(), *why));
        return false;
    }
    search.Path = real.string();
    return true;
}

}  // namespace

std::vector<fs::path> ToolLookup::ToolFolders(const fs::path& programFolder) {
    return {(programFolder / ".." / "cli").lexically_normal(), (programFolder / "cli").lexically_normal(),
            programFolder.lexically_normal()};
}

ToolSearch ToolLookup::FindWrenhold(const fs::path& programFolder, std::string_view pathVariable, uid_t user) {
    ToolSearch search;
    for (const fs::path& folder : ToolFolders(programFolder)) {
        if (Take(folder / ToolName, user, search)) return search;
    }
    ToolSearch onPath = FindOnPath(ToolName, pathVariable, user);
    search.Path = std::move(onPath.Path);
    search.Refused.insert(search.Refused.end(), onPath.Refused.begin(), onPath.Refused.end());
    return search;
}

ToolSearch ToolLookup::FindOnPath(std::string_view name, std::string_view pathVariable, uid_t user) {
    ToolSearch search;
    while (!pathVariable.empty()) {
        const std::size_t end = pathVariable.find(':');
        const std::string_view entry = text::Trim(pathVariable.substr(0, end));
        pathVariable = end == std::string_view::npos ? std::string_view() : pathVariable.substr(end + 1);
        if (entry.empty()) continue;
        const fs::path folder(entry);
        if (!folder.is_absolute()) continue;
        if (Take((folder / name).lexically_normal(), user, search)) return search;
    }
    return search;
}

std::string ToolLookup::PathVariable() {
    const char* path = std::getenv("PATH");
    return path == nullptr ? std::string() : std::string(path);
}

}  // namespace wrenhold::desktop
