#pragma once

#include "core/json/FileRecords.h"

#include <optional>

namespace wrenhold::desktop {

// The whole document of ondrel-desktop.json: the paths of the project files on the desktop's list,
// as the file holds them (entries may be null or blank; the reader skips those).
struct ProjectFileList {
    std::optional<core::TextList> Projects{};

    friend bool operator==(const ProjectFileList&, const ProjectFileList&) = default;
};

}  // namespace wrenhold::desktop
