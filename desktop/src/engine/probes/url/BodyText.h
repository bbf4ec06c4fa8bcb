#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The start of a response body as text, for the keyword test. The body is UTF-8 unless a
// byte-order mark says it is UTF-16 or UTF-32 (the content type's charset is not consulted);
// bytes that do not decode become U+FFFD. Bytes arrive in pieces of any size, split anywhere.
//
// Only the start is kept: once the text holds MaxUnits UTF-16 code units (or one more, when the
// last character needs two), the rest of the body is ignored, so a large download is judged by
// its first megabyte of text and never held whole.
class BodyText {
public:
    static constexpr std::size_t MaxUnits = 0x100000;

    // Adds the next bytes of the body.
    void Add(std::string_view bytes);
    // The body has ended: bytes held back for a character that never completed decode as U+FFFD.
    void End();

    // True once the text has reached MaxUnits; what follows is ignored.
    [[nodiscard]] bool Full() const noexcept { return units_ >= MaxUnits; }
    // The text, in UTF-8.
    [[nodiscard]] const std::string& Text() const noexcept { return text_; }
    // Its length in UTF-16 code units.
    [[nodiscard]] std::size_t Units() const noexcept { return units_; }

private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

    void DetectEncoding(bool ended);
    // Decodes the held bytes that form whole characters, or all of them once the body has ended.
    void Decode(bool ended);
    [[nodiscard]] std::size_t DecodeUtf8(bool ended);
    [[nodiscard]] std::size_t DecodeUtf16(bool bigEndian, bool ended);
    [[nodiscard]] std::size_t DecodeUtf32(bool bigEndian, bool ended);
    void Append(char32_t c);

    Encoding encoding_ = Encoding::Unknown;
    std::string pending_;
    std::string text_;
    std::size_t units_ = 0;
};

}  // namespace wrenhold::ondrel
