#include "common/Settings/StoreText.h"

#include "core/io/FileIo.h"
#include "core/io/TextDecoding.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <cstdint>

namespace wrenhold::desktop {
namespace {

// The ASCII characters written as they are.
bool PassesUnescaped(char32_t c) {
    if (c < 0x20 || c >= 0x7F) return false;
    switch (c) {
        case '"': case '&': case '\'': case '+': case '<': case '>': case '`': case '\\': return false;
        default: return true;
    }
}

void AppendUnit(std::string& out, char32_t unit) {
    out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(unit));
}

}  // namespace

std::string ReadStoreText(const std::filesystem::path& path) {
    return text::ToValidUtf8(core::DecodeText(core::ReadFileBytes(path)));
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t c = text::NextCodePoint(text, offset);
        if (PassesUnescaped(c)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c >= 0x10000) {
                    const char32_t bits = c - 0x10000;
                    AppendUnit(out, 0xD800 + (bits >> 10));
                    AppendUnit(out, 0xDC00 + (bits & 0x3FF));
                } else {
                    AppendUnit(out, c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace wrenhold::desktop
