#include "core/io/FileIo.h"

#include "core/crypto/Random.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t ChunkSize = 1 << 20;

// As many links as the system itself follows in one path before it gives up.
constexpr int LinkHopLimit = 40;

[[noreturn]] void Fail(const char* what, const fs::path& path, int error = errno) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Removes the file at the end unless released.
class RemoveUnlessReleased {
public:
    explicit RemoveUnlessReleased(fs::path path) : path_(std::move(path)) {}
    RemoveUnlessReleased(const RemoveUnlessReleased&) = delete;
    RemoveUnlessReleased& operator=(const RemoveUnlessReleased&) = delete;
    ~RemoveUnlessReleased() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }

    void Release() noexcept { path_.clear(); }

private:
    fs::path path_;
};

// The file a save replaces, and what it is now when it exists.
struct Destination {
    fs::path Path;
    std::optional<struct stat> Existing;
};

// Follows `path` through its symbolic links, so that a save keeps the links and replaces the file
// they lead to. A relative link is read from its own folder. A link that leads nowhere names the file
// to create.
Destination FollowLinks(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop <= LinkHopLimit; ++hop) {
        struct stat entry {};
        if (::lstat(current.c_str(), &entry) != 0) {
            if (errno == ENOENT) return Destination{current, std::nullopt};
            Fail("Could not look at the file", current);
        }
        if (!S_ISLNK(entry.st_mode)) return Destination{current, entry};
        const fs::path target = fs::read_symlink(current);
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    Fail("Could not follow the links to the file", path, ELOOP);
}

// Gives the new file the owner, group and mode of the one it replaces. Changing the owner needs
// privileges a user's process usually lacks; the file is then theirs, as when they write it anew.
// The mode is set after the owner, because a change of owner clears the set-id bits.
void KeepOwnerAndMode(const FileDescriptor& file, const struct stat& existing, FileAccess access,
                      const fs::path& path) {
    if (::fchown(file.Get(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM) {
        Fail("Could not give the file its owner", path);
    }
    mode_t mode = existing.st_mode & 07777;
    if (access == FileAccess::UserOnly) mode &= S_IRWXU;
    if (::fchmod(file.Get(), mode) != 0) Fail("Could not give the file its permissions", path);
}

}  // namespace

void WriteAll(const FileDescriptor& file, std::string_view bytes, const fs::path& path, const CancelToken& token) {
    while (!bytes.empty()) {
        token.ThrowIfCancellationRequested();
        const ssize_t written = ::write(file.Get(), bytes.data(), std::min(bytes.size(), ChunkSize));
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("Could not write the file", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string ReadFileBytes(const fs::path& path, const CancelToken& token) {
    token.ThrowIfCancellationRequested();
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) Fail("Could not open the file", path);
    std::string bytes;
    std::string chunk(ChunkSize, '\0');
    for (;;) {
        token.ThrowIfCancellationRequested();
        const ssize_t read = ::read(file.Get(), chunk.data(), chunk.size());
        if (read < 0) {
            if (errno == EINTR) continue;
            Fail("Could not read the file", path);
        }
        if (read == 0) return bytes;
        bytes.append(chunk, 0, static_cast<std::size_t>(read));
    }
}

void ReplaceFile(const fs::path& path, std::string_view bytes, FileAccess access, const CancelToken& token) {
    token.ThrowIfCancellationRequested();
    const Destination destination = FollowLinks(path);
    const fs::path& target = destination.Path;
    const fs::path temporary = fs::path(target).concat("." + RandomHex(16) + ".tmp");
    // A file that replaces another starts readable by its owner alone and gets the old file's mode
    // once it belongs to the old file's owner.
    const mode_t mode = access == FileAccess::UserOnly || destination.Existing ? S_IRUSR | S_IWUSR : 0666;
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file.Get() < 0) Fail("Could not create the file", temporary);
    RemoveUnlessReleased cleanup(temporary);
    if (destination.Existing) {
        KeepOwnerAndMode(file, *destination.Existing, access, temporary);
    } else if (access == FileAccess::Public && ::fchmod(file.Get(), 0644) != 0) {
        // The umask narrows the mode open() gives; a public file must stay readable by others.
        Fail("Could not give the file its permissions", temporary);
    }
    WriteAll(file, bytes, temporary, token);
    if (::fsync(file.Get()) != 0) Fail("Could not write the file to the disk", temporary);
    if (file.Close() != 0) Fail("Could not write the file", temporary);
    token.ThrowIfCancellationRequested();
    if (::rename(temporary.c_str(), target.c_str()) != 0) Fail("Could not replace the file", target);
    cleanup.Release();
    // Make the move itself durable; a folder that cannot be synced still holds the new file.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) (void)::fsync(directory.Get());
}

}  // namespace wrenhold::core
