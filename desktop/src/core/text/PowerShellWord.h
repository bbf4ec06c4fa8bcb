#pragma once

#include <string>
#include <string_view>

namespace wrenhold::text {

// The text as one word for PowerShell: in single quotes, inside which nothing is expanded, each
// quote PowerShell reads as a single quote (' and the typographic U+2018 to U+201B, which it takes
// for one too) written twice. For command lines the user is told to paste into PowerShell; the POSIX
// shell's word is ShellWord (Text.h).
[[nodiscard]] std::string PowerShellWord(std::string_view text);

}  // namespace wrenhold::text
