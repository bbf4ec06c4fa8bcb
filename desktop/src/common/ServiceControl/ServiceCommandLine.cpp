#include "common/ServiceControl/ServiceCommandLine.h"

#include "core/text/PowerShellWord.h"
#include "core/text/Text.h"

namespace wrenhold::desktop {

std::string ServiceCommandLine::Text(std::string_view program, const std::vector<std::string>& arguments,
                                     bool windows) {
    const auto quote = windows ? &QuoteWindows : &QuotePosix;
    std::string line = quote(program);
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quote(argument);
    }
    return line;
}

std::string ServiceCommandLine::QuoteWindows(std::string_view value) {
    bool plain = !value.empty();
    for (std::size_t offset = 0; plain && offset < value.size();) {
        const char32_t c = text::NextCodePoint(value, offset);
        plain = c != U'"' && !text::IsWhiteSpace(c);
    }
    if (plain) return std::string(value);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : value) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // Backslashes before a quote are read as escapes: each is doubled, and the quote escaped.
            quoted.append(backslashes, '\\');
            quoted += "\\";
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        quoted += c;
    }
    // So that the closing quote is not read as an escaped one.
    quoted.append(backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string ServiceCommandLine::QuotePosix(std::string_view value) {
    return text::ShellWordAs(text::ShellStyle::Bare, value);
}

std::string ServiceCommandLine::QuotePowerShell(std::string_view value) { return text::PowerShellWord(value); }

}  // namespace wrenhold::desktop
