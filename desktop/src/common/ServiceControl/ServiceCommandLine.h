#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::desktop {

// Command lines of a program and its arguments, for a person to read, copy and paste into a shell.
class ServiceCommandLine {
public:
    // The program and then each argument, each quoted for Windows or for a POSIX shell, joined with
    // single spaces.
    [[nodiscard]] static std::string Text(std::string_view program, const std::vector<std::string>& arguments,
                                          bool windows);

    // Unchanged when not empty and free of white space and double quotes; otherwise in double quotes,
    // with each double quote inside, and each run of backslashes before a double quote or the closing
    // quote, escaped the way Windows programs split their command line (so "C:\dir\" keeps its end).
    [[nodiscard]] static std::string QuoteWindows(std::string_view value);
    // A bare word when the shell takes it as it is, else in single quotes (text::ShellWordAs).
    [[nodiscard]] static std::string QuotePosix(std::string_view value);
    // Always in single quotes, each quote PowerShell reads as one inside doubled (text::PowerShellWord).
    [[nodiscard]] static std::string QuotePowerShell(std::string_view value);
};

}  // namespace wrenhold::desktop
