#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace wrenhold::desktop {

// Where a preview of a project's status page is written before the browser opens it: a folder only
// this user can enter, so that no other user can read the monitors it lists or plant a file or a
// link under the name the browser is given.
struct PreviewFile {
    // $XDG_RUNTIME_DIR/wrenhold when XDG_RUNTIME_DIR names an absolute folder, else
    // $XDG_CACHE_HOME/wrenhold when that is absolute, else ~/.cache/wrenhold. Creates nothing.
    [[nodiscard]] static std::filesystem::path Folder();

    // "wrenhold-status-", the project's name with each letter and decimal digit in lower case and
    // every other character as "-", and ".html".
    [[nodiscard]] static std::string NameFor(std::string_view projectName);

    // Writes the document as `folder`/`fileName` and gives that path. The folder is made with mode
    // 0700 when missing (its parents as usual); an existing one must be a real folder of this user,
    // and loses any access others had. The document goes into a new 0600 file beside the target,
    // made without following links, which then replaces whatever is at the name in one step: a
    // planted file or link is replaced, never written through. Throws core::UserException with a
    // sentence that says what to do when the folder or the file cannot be made.
    static std::filesystem::path Write(const std::filesystem::path& folder, std::string_view fileName,
                                       std::string_view document);
};

}  // namespace wrenhold::desktop
