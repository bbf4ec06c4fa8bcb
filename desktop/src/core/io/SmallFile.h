#pragma once

#include "core/runtime/CancelToken.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace wrenhold::core {

// Why ReadSmallFileOrRefusal did not read what a path leads to.
struct SmallFileRefusal {
    enum class Reason { Folder, Pipe, Device, Socket, OtherKind, TooLarge };
    Reason Why = Reason::OtherKind;
    // The file's size, when it is too large.
    std::uintmax_t Size = 0;

    friend bool operator==(const SmallFileRefusal&, const SmallFileRefusal&) = default;
};

// The bytes of a small regular file, or why they were not read: the path (after its links) leads to
// anything but a regular file, or to one that holds more than `maxBytes`. The file is opened before it
// is looked at, so what is read is what was looked at, and a pipe or device is never waited on or read
// from. The read takes no more memory than the file needs and looks at the token between chunks.
// Fails with std::filesystem::filesystem_error as the system reports it (a file that is not there, no
// access), or OperationCanceledException.
[[nodiscard]] std::variant<std::string, SmallFileRefusal> ReadSmallFileOrRefusal(const std::filesystem::path& path,
                                                                                 std::size_t maxBytes,
                                                                                 const CancelToken& token = {});

// ReadSmallFileOrRefusal for callers that need no reason: none when the file is refused.
[[nodiscard]] std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                       const CancelToken& token = {});

}  // namespace wrenhold::core
