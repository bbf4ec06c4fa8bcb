#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::desktop {

// The list of project files the desktop works with, kept in ondrel-desktop.json, and the place
// where new project files are made. The list holds paths only; the project model reads the files.
// One store lives as long as the program; UI thread only.
class ProjectStore {
public:
    // Reads the list at once (see Load); the failures of Load reach the caller.
    explicit ProjectStore(std::filesystem::path path);

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }

    // The paths on the list, in order.
    [[nodiscard]] const std::vector<std::string>& Projects() const noexcept { return projects_; }

    // The paths the file holds: no file or the JSON null literal gives none; entries that are null
    // or blank, or name a file already listed, are skipped; the others are trimmed but not made
    // full. A file the JSON contract refuses is copied aside as "<file>.damaged" and gives none.
    // Fails with std::filesystem::filesystem_error when the file is there but cannot be read.
    [[nodiscard]] std::vector<std::string> Load() const;

    // Puts the file's full path at the end of the list and writes it; a file already listed
    // changes nothing and writes nothing.
    void Add(std::string_view path);

    // Takes the file off the list and writes the list, also when it was not on it.
    void Remove(std::string_view path);

    // The path made full against the current folder, with "." and ".." resolved; the file system
    // is not asked, so links stay as written.
    [[nodiscard]] static std::filesystem::path FullPath(std::string_view path);

    // Whether two paths name the same file: their full paths (against the current folder, with
    // "." and ".." resolved) are equal, or both lead to one existing file, as through a link or on
    // a file system that ignores case.
    [[nodiscard]] static bool Same(std::string_view a, std::string_view b);

    // Writes the list in one replacing step and makes it current. When the write fails
    // (std::filesystem::filesystem_error), the list in memory stays as it was.
    void Write(std::vector<std::string> projects);

    // The program's projects folder: "projects" beside the list file (in the data folder when the
    // list's path names no folder). Creates nothing.
    [[nodiscard]] std::filesystem::path ProjectsFolder() const;

    // Where a new project file of that name is made: in the projects folder. Creates nothing.
    [[nodiscard]] std::filesystem::path PathFor(std::string_view fileName) const;

private:
    std::filesystem::path path_;
    std::vector<std::string> projects_;
};

}  // namespace wrenhold::desktop
