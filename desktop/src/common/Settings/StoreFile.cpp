#include "common/Settings/StoreFile.h"

#include "core/io/FileIo.h"

#include <system_error>

namespace wrenhold::desktop {

namespace fs = std::filesystem;

void StoreFile::Write(const fs::path& path, std::string_view text) {
    if (const fs::path folder = path.parent_path(); !folder.empty()) fs::create_directories(folder);
    core::ReplaceFile(path, text);
}

void StoreFile::KeepDamaged(const fs::path& path) noexcept {
    try {
        std::error_code ignored;
        fs::copy_file(path, fs::path(path).concat(".damaged"), fs::copy_options::overwrite_existing, ignored);
    } catch (...) {
        // Only a failure to allocate the copy's name gets here; the defaults serve all the same.
    }
}

}  // namespace wrenhold::desktop
