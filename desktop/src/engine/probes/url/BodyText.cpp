#include "engine/probes/url/BodyText.h"

#include "core/text/Text.h"

#include <cstdint>

namespace wrenhold::ondrel {

namespace {

constexpr char32_t Replacement = 0xFFFD;

std::uint32_t Byte(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

bool StartsWith(const std::string& bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && std::string_view(bytes).substr(0, mark.size()) == mark;
}

// How many bytes a UTF-8 sequence starting with this byte claims; 1 for a byte that starts none.
std::size_t Utf8Length(std::uint32_t lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

}  // namespace

void BodyText::Add(std::string_view bytes) {
    if (Full()) {
        return;
    }
    pending_.append(bytes);
    Decode(false);
}

void BodyText::End() {
    if (!Full()) {
        Decode(true);
    }
    pending_.clear();
}

void BodyText::DetectEncoding(bool ended) {
    using namespace std::string_view_literals;
    // "FF FE" alone is UTF-16, but could be the start of UTF-32's mark: wait for four bytes.
    if (pending_.size() < 4 && !ended) {
        return;
    }
    struct Mark {
        std::string_view Bytes;
        Encoding Meaning;
    };
    static constexpr Mark Marks[] = {
        {"\xEF\xBB\xBF"sv, Encoding::Utf8},       {"\xFF\xFE\x00\x00"sv, Encoding::Utf32Le},
        {"\x00\x00\xFE\xFF"sv, Encoding::Utf32Be}, {"\xFF\xFE"sv, Encoding::Utf16Le},
        {"\xFE\xFF"sv, Encoding::Utf16Be},
    };
    encoding_ = Encoding::Utf8;
    for (const Mark& mark : Marks) {
        if (StartsWith(pending_, mark.Bytes)) {
            encoding_ = mark.Meaning;
            pending_.erase(0, mark.Bytes.size());
            return;
        }
    }
}

void BodyText::Decode(bool ended) {
    if (encoding_ == Encoding::Unknown) {
        DetectEncoding(ended);
        if (encoding_ == Encoding::Unknown) {
            return;
        }
    }
    std::size_t used = 0;
    switch (encoding_) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        used = DecodeUtf16(encoding_ == Encoding::Utf16Be, ended);
        break;
    case Encoding::Utf32Le:
    case Encoding::Utf32Be:
        used = DecodeUtf32(encoding_ == Encoding::Utf32Be, ended);
        break;
    case Encoding::Unknown:
    case Encoding::Utf8:
        used = DecodeUtf8(ended);
        break;
    }
    pending_.erase(0, used);
}

std::size_t BodyText::DecodeUtf8(bool ended) {
    std::size_t complete = pending_.size();
    if (!ended) {
        // Hold back a sequence whose last bytes have not arrived yet.
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const std::size_t at = pending_.size() - back;
            const std::uint32_t byte = Byte(pending_, at);
            if ((byte & 0xC0) != 0x80) {
                if (Utf8Length(byte) > back) {
                    complete = at;
                }
                break;
            }
        }
    }
    const std::string_view whole = std::string_view(pending_).substr(0, complete);
    std::size_t offset = 0;
    while (offset < whole.size() && !Full()) {
        Append(text::NextCodePoint(whole, offset));
    }
    return offset;
}

std::size_t BodyText::DecodeUtf16(bool bigEndian, bool ended) {
    std::size_t offset = 0;
    const auto unitAt = [&](std::size_t at) {
        return bigEndian ? (Byte(pending_, at) << 8) | Byte(pending_, at + 1)
                         : Byte(pending_, at) | (Byte(pending_, at + 1) << 8);
    };
    while (offset + 2 <= pending_.size() && !Full()) {
        const std::uint32_t unit = unitAt(offset);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (offset + 4 > pending_.size()) {
                if (!ended) {
                    break;
                }
                Append(Replacement);
                offset += 2;
                continue;
            }
            const std::uint32_t low = unitAt(offset + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Append(static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                offset += 4;
                continue;
            }
            Append(Replacement);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Append(Replacement);
        } else {
            Append(static_cast<char32_t>(unit));
        }
        offset += 2;
    }
    if (ended && offset < pending_.size() && !Full()) {
        Append(Replacement);
        offset = pending_.size();
    }
    return offset;
}

std::size_t BodyText::DecodeUtf32(bool bigEndian, bool ended) {
    std::size_t offset = 0;
    while (offset + 4 <= pending_.size() && !Full()) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t at = bigEndian ? offset + i : offset + 3 - i;
            value = (value << 8) | Byte(pending_, at);
        }
        const bool valid = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        Append(valid ? static_cast<char32_t>(value) : Replacement);
        offset += 4;
    }
    if (ended && offset < pending_.size() && !Full()) {
        Append(Replacement);
        offset = pending_.size();
    }
    return offset;
}

void BodyText::Append(char32_t c) {
    text::AppendUtf8(text_, c);
    units_ += c >= 0x10000 ? 2 : 1;
}

}  // namespace wrenhold::ondrel
