#pragma once

#include <string>
#include <string_view>

namespace wrenhold::text {

// The value as one word of a POSIX shell command line: unchanged when it is not empty and holds only
// ASCII letters, digits and "-_./=:@" (characters no shell reads as anything but themselves),
// otherwise enclosed in single quotes, each single quote inside written as '\''. Characters beyond
// ASCII are quoted too: quoting more than needed never changes what the shell passes on.
[[nodiscard]] std::string QuoteForPosixShell(std::string_view value);

}  // namespace wrenhold::text
