#include "common/ServiceControl/ToolLookup.h"

#include "core/text/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace wrenhold::desktop {
namespace {

constexpr std::string_view ToolName = "wrenhold";

bool IsProgram(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// A folder of PATH that may be searched: absolute, there, and not writable by every user.
bool IsTrustedFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return folder.is_absolute() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_mode & S_IWOTH) == 0;
}

}  // namespace

std::vector<std::filesystem::path> ToolLookup::ToolFolders(const std::filesystem::path& programFolder) {
    return {(programFolder / ".." / "cli").lexically_normal(), (programFolder / "cli").lexically_normal(),
            programFolder.lexically_normal()};
}

std::optional<std::string> ToolLookup::FindWrenhold(const std::filesystem::path& programFolder,
                                                    std::string_view pathVariable) {
    for (const std::filesystem::path& folder : ToolFolders(programFolder)) {
        const std::filesystem::path file = folder / ToolName;
        if (IsProgram(file)) return file.string();
    }
    return FindOnPath(ToolName, pathVariable);
}

std::optional<std::string> ToolLookup::FindOnPath(std::string_view name, std::string_view pathVariable) {
    while (!pathVariable.empty()) {
        const std::size_t end = pathVariable.find(':');
        const std::string_view entry = text::Trim(pathVariable.substr(0, end));
        pathVariable = end == std::string_view::npos ? std::string_view() : pathVariable.substr(end + 1);
        if (entry.empty()) continue;
        const std::filesystem::path folder(entry);
        if (!IsTrustedFolder(folder)) continue;
        const std::filesystem::path file = (folder / name).lexically_normal();
        if (IsProgram(file)) return file.string();
    }
    return std::nullopt;
}

std::string ToolLookup::PathVariable() {
    const char* path = std::getenv("PATH");
    return path == nullptr ? std::string() : std::string(path);
}

}  // namespace wrenhold::desktop
