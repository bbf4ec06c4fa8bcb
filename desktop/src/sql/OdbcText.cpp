#include "sql/OdbcText.h"

#include "core/text/Text.h"

namespace wrenhold::sql {

static_assert(sizeof(SQLWCHAR) == 2, "unixODBC's SQLWCHAR holds UTF-16 code units");

SqlWideString ToSqlWide(std::string_view text) {
    SqlWideString wide;
    wide.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const char32_t c = text::NextCodePoint(text, offset);
        if (c < 0x10000) {
            wide.push_back(static_cast<SQLWCHAR>(c));
        } else {
            const char32_t v = c - 0x10000;
            wide.push_back(static_cast<SQLWCHAR>(0xD800 + (v >> 10)));
            wide.push_back(static_cast<SQLWCHAR>(0xDC00 + (v & 0x3FF)));
        }
    }
    return wide;
}

std::string FromSqlWide(const SQLWCHAR* text, std::size_t units) {
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        text::AppendUtf8(out, c);
    }
    return out;
}

}  // namespace wrenhold::sql
