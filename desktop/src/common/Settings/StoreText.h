#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Reading and writing the text of the desktop's store files.
namespace wrenhold::desktop {

// The file's whole text as UTF-8: a byte-order mark is dropped, and a byte that is not part of
// well-formed UTF-8 reads as U+FFFD. Fails with std::filesystem::filesystem_error when the file
// cannot be read.
[[nodiscard]] std::string ReadStoreText(const std::filesystem::path& path);

// Appends the text as a quoted JSON string, escaped so that it can be pasted into HTML or a script
// unchanged: the reverse solidus and the usual control characters by their short escapes, and
// every other control character, every character outside ASCII and " & ' + < > ` as "\u" with four
// upper-case hexadecimal digits (a character beyond the basic plane as its two surrogates).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace wrenhold::desktop
