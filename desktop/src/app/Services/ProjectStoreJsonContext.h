#pragma once

#include "app/Services/ProjectFileList.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::desktop {

// The contract between ondrel-desktop.json's text and ProjectFileList.
//
// Reading is strict: plain JSON (no comments, no trailing commas); the one member "projects" in
// exactly that case, an array of strings (elements may be null) or null; other members skipped.
class ProjectStoreJsonContext {
public:
    // The list of the text; none when the document is the JSON null literal. Anything else that is
    // not such an object fails with core::JsonReadError.
    [[nodiscard]] static std::optional<ProjectFileList> Read(std::string_view text);

    // The "projects" member with one path a line, two spaces of indentation per level, CR LF line
    // ends, an empty list as [] on the member's line, texts escaped as StoreText's AppendJsonString
    // does; nothing after the closing brace.
    [[nodiscard]] static std::string Write(const ProjectFileList& list);
};

}  // namespace wrenhold::desktop
