#pragma once

#include "core/io/FileDescriptor.h"
#include "core/runtime/CancelToken.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace wrenhold::core {

// Who may read a file that ReplaceFile creates.
enum class FileAccess {
    Default,   // as the process's umask allows
    UserOnly,  // the owner only (logs, crash reports, records)
    Public,    // everyone, whatever the umask: a new file is 0644 (pages a web server hands out)
};

// The whole file's bytes. Fails with std::filesystem::filesystem_error as the system reports it.
[[nodiscard]] std::string ReadFileBytes(const std::filesystem::path& path, const CancelToken& token = {});

// Writes all the bytes at the file's position, going on after interruptions. Fails with
// std::filesystem::filesystem_error naming `path`, or OperationCanceledException between chunks.
void WriteAll(const FileDescriptor& file, std::string_view bytes, const std::filesystem::path& path,
              const CancelToken& token = {});

// Writes the bytes to a new, uniquely named temporary file beside `path`, flushes it to the disk and
// moves it over `path` in one step, so that a reader sees the old content or the new one, never a
// part. The temporary file is removed when anything fails or the token is cancelled before the
// move. The folder must exist. Fails with std::filesystem::filesystem_error or
// OperationCanceledException.
//
// When `path` is a symbolic link (or a chain of them), the links stay and the file they lead to is
// the one replaced; a link that leads nowhere creates the file it names. A replaced file keeps its
// mode (with UserOnly, only its owner's part of it) and, where the process may give it, its owner
// and group. A new file gets the mode `access` names.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes, FileAccess access = FileAccess::Default,
                 const CancelToken& token = {});

}  // namespace wrenhold::core
