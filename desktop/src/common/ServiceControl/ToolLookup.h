#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::desktop {

// What a look for one of the service window's programs found.
struct ToolSearch {
    // The program's full path with every link resolved, which is what runs; none when none was taken.
    std::optional<std::string> Path;
    // One sentence for each program that was there but passed over, as someone other than the user
    // or root could change it; the words say which file or folder and why.
    std::vector<std::string> Refused;

    friend bool operator==(const ToolSearch&, const ToolSearch&) = default;
};

// Finds the programs the service window runs, some of them as root. A program counts only as a
// regular file this user may run that no one but the user and root can change: the file and every
// folder from it up to "/" (after its links) belong to the user or root and no one else may write to
// them, except that a folder with the sticky bit (such as /tmp) may be writable by others, since only
// an entry's owner may then move or replace it. PATH folders that are relative (read against whatever
// folder this program was started in) are skipped.
class ToolLookup {
public:
    // The folders, in order, where the maker's tool is looked for before PATH: "../cli", "cli" and the
    // program's own folder, each under the program's folder and normalised.
    [[nodiscard]] static std::vector<std::filesystem::path> ToolFolders(const std::filesystem::path& programFolder);

    // "wrenhold" in the first of ToolFolders that has it, else in the first PATH folder (PATH split at
    // ":", each entry trimmed, empty ones dropped) that has it, taking only a program that `user` and
    // root alone can change; looked up afresh on every call.
    [[nodiscard]] static ToolSearch FindWrenhold(const std::filesystem::path& programFolder,
                                                 std::string_view pathVariable, uid_t user);

    // The named program in the first PATH folder that has one that `user` and root alone can change.
    [[nodiscard]] static ToolSearch FindOnPath(std::string_view name, std::string_view pathVariable, uid_t user);

    // The PATH of this process; empty when it has none.
    [[nodiscard]] static std::string PathVariable();
};

}  // namespace wrenhold::desktop
