#include "core/text/PosixShellQuote.h"

#include <algorithm>

namespace wrenhold::text {
namespace {

bool IsPlain(char c) noexcept {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-_./=:@").find(c) != std::string_view::npos;
}

}  // namespace

std::string QuoteForPosixShell(std::string_view value) {
    if (!value.empty() && std::all_of(value.begin(), value.end(), IsPlain)) return std::string(value);
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

}  // namespace wrenhold::text
