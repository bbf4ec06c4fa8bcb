#include "core/text/Charset.h"

#include "core/text/Text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace wrenhold::text {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// An open conversion from one charset to UTF-8, closed when it goes.
struct Conversion {
    explicit Conversion(iconv_t handle) : Handle(handle) {}
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    ~Conversion() { iconv_close(Handle); }

    iconv_t Handle;
};

bool IsUtf8(std::string_view charset) { return EqualsIgnoreCase(charset, "utf-8") || EqualsIgnoreCase(charset, "utf8"); }

// The system's converter reads suffixes such as "//IGNORE" after a name as orders of its own; a
// name sent by a server carries none, nor anything else outside the characters of charset names.
bool IsPlainName(std::string_view charset) {
    if (charset.empty()) return false;
    for (const char c : charset) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_' || c == '.' || c == ':' || c == '+';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

UnknownCharsetException::UnknownCharsetException(const std::string& charset)
    : core::UserException("The charset \"" + charset + "\" is not one this program can read.") {}

std::optional<std::string> CharsetOf(std::string_view mediaType) {
    std::string_view rest = mediaType;
    for (std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
        rest.remove_prefix(semicolon + 1);
        const std::string_view parameter = rest.substr(0, rest.find(';'));
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || !EqualsIgnoreCase(Trim(parameter.substr(0, equals)), "charset")) {
            continue;
        }
        std::string_view value = Trim(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::string DecodeCharset(std::string_view bytes, std::string_view charset) {
    if (IsUtf8(charset)) return std::string(bytes);
    const std::string name(charset);
    const iconv_t failed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
    const iconv_t handle = IsPlainName(name) ? iconv_open("UTF-8", name.c_str()) : failed;
    if (handle == failed) throw UnknownCharsetException(name);
    const Conversion conversion(handle);

    std::string text;
    text.reserve(bytes.size());
    std::array<char, 4096> buffer{};
    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t done = iconv(conversion.Handle, &in, &inLeft, &out, &outLeft);
        const int failure = done == static_cast<std::size_t>(-1) ? errno : 0;
        text.append(buffer.data(), buffer.size() - outLeft);
        if (failure != 0 && failure != E2BIG) {
            // A sequence the charset does not have, or one cut off by the end: one replacement
            // character for its first byte, and on with the next.
            text += Replacement;
            ++in;
            --inLeft;
        }
    }
    return text;
}

}  // namespace wrenhold::text
