#pragma once

#include <filesystem>
#include <string_view>

namespace wrenhold::desktop {

// The one way the desktop writes its small store files (the settings, the list of project files):
// whole, in one replacing step, and an unreadable one set aside rather than lost.
class StoreFile {
public:
    // Creates the file's folder when it is missing, then writes the text (UTF-8, no byte-order
    // mark) to a temporary file beside the target and moves it over the target, so that a reader
    // sees the old file or the new one, never a part. The temporary file never stays behind. Fails
    // with std::filesystem::filesystem_error; the target then keeps its old content.
    static void Write(const std::filesystem::path& path, std::string_view text);

    // Copies an unreadable store file to the same path with ".damaged" added, replacing an older
    // copy, so that the next save cannot lose what the user had. Never fails: when the copy cannot
    // be made the caller goes on with its defaults all the same.
    static void KeepDamaged(const std::filesystem::path& path) noexcept;
};

}  // namespace wrenhold::desktop
