#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::desktop {

// Finds the programs the service window runs. A program counts only as a regular file this user may
// run. PATH folders that are relative (read against whatever folder this program was started in) or
// writable by every user (where anyone could plant a program of that name) are skipped.
class ToolLookup {
public:
    // The folders, in order, where the maker's tool is looked for before PATH: "../cli", "cli" and the
    // program's own folder, each under the program's folder and normalised.
    [[nodiscard]] static std::vector<std::filesystem::path> ToolFolders(const std::filesystem::path& programFolder);

    // The full path of "wrenhold" in the first of ToolFolders that has it, else of the first PATH
    // folder (PATH split at ":", each entry trimmed, empty ones dropped) that has it; looked up afresh
    // on every call.
    [[nodiscard]] static std::optional<std::string> FindWrenhold(const std::filesystem::path& programFolder,
                                                                 std::string_view pathVariable);

    // The full path of the named program in the first PATH folder that has it.
    [[nodiscard]] static std::optional<std::string> FindOnPath(std::string_view name, std::string_view pathVariable);

    // The PATH of this process; empty when it has none.
    [[nodiscard]] static std::string PathVariable();
};

}  // namespace wrenhold::desktop
