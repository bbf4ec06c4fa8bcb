#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace wrenhold::core {

// A JSON text that could not be read: malformed, too deep, or a value of the wrong JSON type.
// It names the place: the JSON path from the root (such as $.monitors[2].port), the line and
// the byte position within that line, both counted from 0. The path is shown as valid UTF-8
// (each malformed byte as U+FFFD) and, beyond MaxShownPathLength UTF-16 units, cut between two
// characters and ended with "…", so that a message stays readable whatever the text held.
class JsonReadError : public std::runtime_error {
public:
    static constexpr std::size_t MaxShownPathLength = 256;

    JsonReadError(const std::string& reason, const std::string& path, int line, int bytePositionInLine);

    // The path as shown in the message.
    [[nodiscard]] const std::string& Path() const noexcept { return path_; }
    [[nodiscard]] int Line() const noexcept { return line_; }
    [[nodiscard]] int BytePositionInLine() const noexcept { return bytePositionInLine_; }

private:
    std::string path_;
    int line_;
    int bytePositionInLine_;
};

}  // namespace wrenhold::core
