#include "core/text/PowerShellWord.h"

#include "core/text/Text.h"

namespace wrenhold::text {

std::string PowerShellWord(std::string_view text) {
    std::string word = "'";
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        const char32_t c = NextCodePoint(text, offset);
        const std::string_view written = text.substr(start, offset - start);
        word += written;
        if (c == U'\'' || (c >= U'\u2018' && c <= U'\u201B')) word += written;
    }
    return word + "'";
}

}  // namespace wrenhold::text
