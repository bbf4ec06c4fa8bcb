#include "core/json/JsonScan.h"

#include "core/text/IgnoreCaseSet.h"
#include "core/text/Text.h"

#include <algorithm>

namespace wrenhold::core::json_scan {
namespace {

// Deeper nesting than any reader accepts; the pass stops there rather than recurse without end,
// and a path is not followed further.
constexpr int DepthLimit = 256;

constexpr char32_t Replacement = 0xFFFD;

class Cursor {
public:
    Cursor(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

    [[nodiscard]] std::size_t Pos() const noexcept { return pos_; }
    void MoveTo(std::size_t pos) noexcept { pos_ = pos; }
    [[nodiscard]] bool AtEnd() const noexcept { return pos_ >= text_.size(); }
    [[nodiscard]] char Peek() const noexcept { return AtEnd() ? '\0' : text_[pos_]; }
    void Advance() noexcept { ++pos_; }

    // Skips JSON white space and both kinds of comment.
    void SkipTrivia() noexcept {
        while (!AtEnd()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                const auto end = text_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
                const auto end = text_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? text_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // Reads a string at the cursor (which stands on its quotation mark) and decodes its escapes.
    std::optional<std::string> ReadString() {
        if (Peek() != '"') return std::nullopt;
        ++pos_;
        std::string out;
        while (!AtEnd()) {
            const char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (AtEnd()) break;
            const char e = text_[pos_++];
            switch (e) {
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    const auto cp = ReadEscapedCodePoint();
                    if (!cp) return std::nullopt;
                    text::AppendUtf8(out, *cp);
                    break;
                }
                default: out.push_back(e); break;
            }
        }
        return std::nullopt;
    }

    // Skips one value of any kind; false when the text does not hold a whole value here.
    bool SkipValue(int depth = 0) {
        SkipTrivia();
        if (AtEnd() || depth > DepthLimit) return false;
        const char c = Peek();
        if (c == '"') return ReadString().has_value();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            while (true) {
                SkipTrivia();
                if (Peek() == close) {
                    ++pos_;
                    return true;
                }
                if (c == '{') {
                    if (!ReadString()) return false;
                    SkipTrivia();
                    if (Peek() != ':') return false;
                    ++pos_;
                }
                if (!SkipValue(depth + 1)) return false;
                SkipTrivia();
                if (Peek() == ',') {
                    ++pos_;
                } else if (Peek() != close) {
                    return false;
                }
            }
        }
        const std::size_t start = pos_;
        while (!AtEnd() && IsScalarChar(Peek())) ++pos_;
        return pos_ > start;
    }

    static bool IsScalarChar(char c) noexcept {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '+' || c == '.';
    }

private:
    // The character of a \u escape whose four digits follow: a high surrogate escaped together
    // with the low one after it gives the two's character; a surrogate without its partner gives
    // U+FFFD, as a surrogate alone is no character and must not reach the text read.
    std::optional<char32_t> ReadEscapedCodePoint() noexcept {
        const auto unit = ReadHex4();
        if (!unit) return std::nullopt;
        const auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
        const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
        if (isLow(*unit)) return Replacement;
        if (!isHigh(*unit)) return *unit;
        if (text_.substr(pos_, 2) != "\\u") return Replacement;
        const std::size_t afterHigh = pos_;
        pos_ += 2;
        const auto low = ReadHex4();
        if (!low || !isLow(*low)) {
            pos_ = afterHigh;  // the next escape is read on its own
            return Replacement;
        }
        return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
    }

    std::optional<char32_t> ReadHex4() noexcept {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            value <<= 4;
            if (h >= '0' && h <= '9') value |= static_cast<char32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') value |= static_cast<char32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') value |= static_cast<char32_t>(h - 'A' + 10);
            else return std::nullopt;
        }
        return value;
    }

    std::string_view text_;
    std::size_t pos_;
};

// Moves the cursor to the start of the value at `path`, or answers false.
bool Descend(Cursor& cursor, std::span<const JsonPathStep> path) {
    for (const JsonPathStep& step : path) {
        cursor.SkipTrivia();
        if (const auto* name = std::get_if<std::string>(&step)) {
            if (cursor.Peek() != '{') return false;
            cursor.Advance();
            std::optional<std::size_t> found;
            while (true) {
                cursor.SkipTrivia();
                if (cursor.Peek() == '}') break;
                const auto key = cursor.ReadString();
                if (!key) return false;
                cursor.SkipTrivia();
                if (cursor.Peek() != ':') return false;
                cursor.Advance();
                cursor.SkipTrivia();
                if (text::EqualsIgnoreCase(*key, *name)) found = cursor.Pos();
                if (!cursor.SkipValue()) return false;
                cursor.SkipTrivia();
                if (cursor.Peek() == ',') cursor.Advance();
                else if (cursor.Peek() != '}') return false;
            }
            if (!found) return false;
            cursor.MoveTo(*found);
        } else if (const auto* index = std::get_if<std::size_t>(&step)) {
            if (cursor.Peek() != '[') return false;
            cursor.Advance();
            for (std::size_t i = 0; i < *index; ++i) {
                if (!cursor.SkipValue()) return false;
                cursor.SkipTrivia();
                if (cursor.Peek() != ',') return false;
                cursor.Advance();
            }
            cursor.SkipTrivia();
            if (cursor.Peek() == ']') return false;
        }
    }
    cursor.SkipTrivia();
    return !cursor.AtEnd();
}

// What the walk of PathAt knows about each open object or array.
struct Frame {
    bool IsObject = false;
    bool ExpectKey = true;  // objects: a member name comes next
    std::optional<std::string> Key;
    std::size_t Index = 0;  // arrays: the element being read
};

}  // namespace

LineColumn LineColumnOf(std::string_view text, std::size_t offset) noexcept {
    offset = std::min(offset, text.size());
    LineColumn place;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++place.Line;
            lineStart = i + 1;
        }
    }
    place.BytePositionInLine = static_cast<int>(offset - lineStart);
    return place;
}

JsonPath PathAt(std::string_view text, std::size_t offset) {
    // Levels below the first DepthLimit are only counted: a path that deep is cut there.
    std::vector<Frame> frames;
    std::size_t uncounted = 0;
    Cursor cursor(text);
    while (true) {
        cursor.SkipTrivia();
        if (cursor.AtEnd() || cursor.Pos() >= offset) break;
        const char c = cursor.Peek();
        if (c == '{' || c == '[') {
            if (frames.size() < static_cast<std::size_t>(DepthLimit)) frames.emplace_back().IsObject = c == '{';
            else ++uncounted;
            cursor.Advance();
        } else if (uncounted > 0) {
            // Inside levels that are not kept only their ends matter, and strings, which may hold brackets.
            if (c == '"') {
                if (!cursor.ReadString()) break;
                continue;
            }
            if (c == '}' || c == ']') --uncounted;
            cursor.Advance();
        } else if (c == '}' || c == ']') {
            if (!frames.empty()) frames.pop_back();
            cursor.Advance();
        } else if (c == ',') {
            if (!frames.empty()) {
                Frame& top = frames.back();
                if (top.IsObject) top.ExpectKey = true;
                else ++top.Index;
            }
            cursor.Advance();
        } else if (c == ':') {
            cursor.Advance();
        } else if (c == '"') {
            const std::size_t start = cursor.Pos();
            auto value = cursor.ReadString();
            if (!frames.empty() && frames.back().IsObject && frames.back().ExpectKey) {
                frames.back().Key = std::move(value);
                frames.back().ExpectKey = false;
            }
            if (cursor.Pos() == start) cursor.Advance();
            if (!value) break;  // the string does not end: the place is inside it
        } else {
            const std::size_t start = cursor.Pos();
            while (!cursor.AtEnd() && cursor.Pos() < offset && Cursor::IsScalarChar(cursor.Peek())) cursor.Advance();
            if (cursor.Pos() == start) cursor.Advance();
        }
    }
    JsonPath path;
    for (const Frame& frame : frames) {
        if (!frame.IsObject) path.emplace_back(frame.Index);
        else if (frame.Key) path.emplace_back(*frame.Key);
        else break;
    }
    return path;
}

std::optional<std::size_t> ValueOffset(std::string_view text, std::span<const JsonPathStep> path) {
    Cursor cursor(text);
    if (!Descend(cursor, path)) return std::nullopt;
    return cursor.Pos();
}

std::unordered_map<std::string, std::vector<std::string>> ObjectsWithCaseTwins(std::string_view text) {
    struct Open {
        bool IsObject = false;
        std::vector<std::string> Names;  // objects: the member names so far, the last the one being read
        std::size_t Index = 0;           // arrays: the element being read
    };
    const auto hasTwins = [](const std::vector<std::string>& names) {
        text::IgnoreCaseSet seen;
        return !std::all_of(names.begin(), names.end(), [&](const std::string& name) { return seen.Add(name); });
    };
    std::unordered_map<std::string, std::vector<std::string>> twins;
    std::vector<Open> open;
    Cursor cursor(text);
    while (true) {
        cursor.SkipTrivia();
        if (cursor.AtEnd()) break;
        const char c = cursor.Peek();
        if (c == '{' || c == '[') {
            open.emplace_back().IsObject = c == '{';
            cursor.Advance();
        } else if (c == '}' || c == ']') {
            if (open.empty()) break;
            if (open.back().IsObject && hasTwins(open.back().Names)) {
                JsonPath path;
                for (auto outer = open.begin(); outer + 1 != open.end(); ++outer) {
                    if (outer->IsObject) path.emplace_back(outer->Names.back());
                    else path.emplace_back(outer->Index);
                }
                // Of two objects at one path, the later one is the one the parsed value holds.
                twins.insert_or_assign(FormatJsonPath(path), std::move(open.back().Names));
            }
            open.pop_back();
            cursor.Advance();
        } else if (c == ',') {
            if (!open.empty() && !open.back().IsObject) ++open.back().Index;
            cursor.Advance();
        } else if (c == '"') {
            auto value = cursor.ReadString();
            if (!value) break;
            cursor.SkipTrivia();
            if (cursor.Peek() == ':' && !open.empty() && open.back().IsObject) {
                open.back().Names.push_back(std::move(*value));
                cursor.Advance();
            }
        } else {
            const std::size_t start = cursor.Pos();
            while (!cursor.AtEnd() && Cursor::IsScalarChar(cursor.Peek())) cursor.Advance();
            if (cursor.Pos() == start) cursor.Advance();
        }
    }
    return twins;
}

}  // namespace wrenhold::core::json_scan
