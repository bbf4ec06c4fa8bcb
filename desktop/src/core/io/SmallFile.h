#pragma once

#include "core/runtime/CancelToken.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace wrenhold::core {

// The bytes of a small regular file: none when the path (after its links) leads to anything but a
// regular file, or to one that holds more than `maxBytes`. The file is opened before it is looked
// at, so what is read is what was looked at, and a pipe or device is never waited on. Fails with
// std::filesystem::filesystem_error as the system reports it (a file that is not there, no access),
// or OperationCanceledException.
[[nodiscard]] std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                       const CancelToken& token = {});

}  // namespace wrenhold::core
