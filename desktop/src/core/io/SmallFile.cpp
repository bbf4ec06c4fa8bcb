#include "core/io/SmallFile.h"

#include "core/io/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

// How much is read between looks at the token.
constexpr std::size_t ChunkSize = 1 << 20;

[[noreturn]] void Fail(const char* what, const fs::path& path, int error = errno) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

std::optional<SmallFileRefusal::Reason> KindRefused(mode_t mode) {
    using Reason = SmallFileRefusal::Reason;
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return Reason::Folder;
    if (S_ISFIFO(mode)) return Reason::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return Reason::Device;
    if (S_ISSOCK(mode)) return Reason::Socket;
    return Reason::OtherKind;
}

}  // namespace

std::variant<std::string, SmallFileRefusal> ReadSmallFileOrRefusal(const fs::path& path, std::size_t maxBytes,
                                                                   const CancelToken& token) {
    token.ThrowIfCancellationRequested();
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        // A socket cannot be opened at all; it is refused as what it is.
        struct stat entry {};
        if (error == ENXIO && ::stat(path.c_str(), &entry) == 0 && S_ISSOCK(entry.st_mode)) {
            return SmallFileRefusal{SmallFileRefusal::Reason::Socket};
        }
        Fail("Could not open the file", path, error);
    }
    struct stat entry {};
    if (::fstat(file.Get(), &entry) != 0) Fail("Could not look at the file", path);
    if (const auto refused = KindRefused(entry.st_mode)) return SmallFileRefusal{*refused};
    const auto size = static_cast<std::uintmax_t>(entry.st_size);
    if (size > maxBytes) return SmallFileRefusal{SmallFileRefusal::Reason::TooLarge, size};
    // One byte more than allowed tells a file that grew since it was looked at.
    const std::size_t most = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::string bytes;
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(size) + 1, most));
    while (bytes.size() < most) {
        token.ThrowIfCancellationRequested();
        const std::size_t filled = bytes.size();
        bytes.resize(filled + std::min(ChunkSize, most - filled));
        const ssize_t read = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (read < 0) {
            const int error = errno;
            bytes.resize(filled);
            if (error == EINTR) continue;
            Fail("Could not read the file", path, error);
        }
        bytes.resize(filled + static_cast<std::size_t>(read));
        if (read == 0) break;
    }
    if (bytes.size() > maxBytes) return SmallFileRefusal{SmallFileRefusal::Reason::TooLarge, bytes.size()};
    return bytes;
}

std::optional<std::string> ReadSmallFile(const fs::path& path, std::size_t maxBytes, const CancelToken& token) {
    std::variant<std::string, SmallFileRefusal> read = ReadSmallFileOrRefusal(path, maxBytes, token);
    if (std::string* bytes = std::get_if<std::string>(&read)) return std::move(*bytes);
    return std::nullopt;
}

}  // namespace wrenhold::core
