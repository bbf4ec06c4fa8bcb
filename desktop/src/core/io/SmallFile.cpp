#include "core/io/SmallFile.h"

#include "core/io/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

}  // namespace

std::optional<std::string> ReadSmallFile(const fs::path& path, std::size_t maxBytes, const CancelToken& token) {
    token.ThrowIfCancellationRequested();
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) Fail("Could not open the file", path);
    struct stat entry {};
    if (::fstat(file.Get(), &entry) != 0) Fail("Could not look at the file", path);
    if (!S_ISREG(entry.st_mode) || static_cast<std::uintmax_t>(entry.st_size) > maxBytes) return std::nullopt;
    // One byte more than allowed tells a file that grew since it was looked at.
    std::string bytes(maxBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        token.ThrowIfCancellationRequested();
        const ssize_t read = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (read < 0) {
            if (errno == EINTR) continue;
            Fail("Could not read the file", path);
        }
        if (read == 0) break;
        filled += static_cast<std::size_t>(read);
    }
    if (filled > maxBytes) return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

}  // namespace wrenhold::core
