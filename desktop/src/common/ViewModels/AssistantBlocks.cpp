#include "common/ViewModels/AssistantBlocks.h"

#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json/value.hpp>

#include <cstddef>
#include <utility>

namespace wrenhold::desktop {
namespace {

constexpr std::string_view Fence = "```";

// The prose lines, joined by line feeds, as a block when anything is left of them once trimmed.
void AddProseText(std::vector<AssistantBlock>& blocks, std::string_view lines) {
    if (const std::string_view trimmed = text::Trim(lines); !trimmed.empty()) {
        blocks.push_back({.IsCode = false, .Language = {}, .Text = std::string(trimmed)});
    }
}

// One member of a JSON object as written: its name's text (still quoted) and its value's text.
struct RawMember {
    std::string_view Name;
    std::string_view Value;
};

constexpr bool IsJsonBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) noexcept {
    while (at < text.size() && IsJsonBlank(text[at])) ++at;
    return at;
}

// The position just past the string that opens at `at`.
std::size_t SkipString(std::string_view text, std::size_t at) noexcept {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return at;
}

// The position just past the value that starts at `at`.
std::size_t SkipValue(std::string_view text, std::size_t at) noexcept {
    int depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = SkipString(text, at);
            if (depth == 0) return at;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return at;
            if (--depth == 0) return at + 1;
        } else if (depth == 0 && (c == ',' || IsJsonBlank(c))) {
            return at;
        }
        ++at;
    }
    return at;
}

// The members of the root object of a text that has been read as a JSON object, in the document's
// order and as written, so that a number keeps the form the model wrote it in and a name given twice
// shows twice. The tree the parser builds keeps neither.
std::vector<RawMember> MembersOf(std::string_view object) {
    std::vector<RawMember> members;
    std::size_t at = SkipBlanks(object, 0) + 1;  // past "{"
    while (true) {
        at = SkipBlanks(object, at);
        if (at >= object.size() || object[at] != '"') return members;
        const std::size_t nameEnd = SkipString(object, at);
        const std::string_view name = object.substr(at, nameEnd - at);
        at = SkipBlanks(object, SkipBlanks(object, nameEnd) + 1);  // past ":"
        const std::size_t valueEnd = SkipValue(object, at);
        members.push_back({name, object.substr(at, valueEnd - at)});
        at = SkipBlanks(object, valueEnd);
        if (at >= object.size() || object[at] != ',') return members;
        ++at;
    }
}

// The members of the text's root object, or none when the text is not a JSON object. Blank text
// reads as an empty object.
std::optional<std::vector<RawMember>> ObjectMembers(std::string_view json) {
    if (text::IsBlank(json)) return std::vector<RawMember>{};
    try {
        if (!core::ParseJson(json, {}).is_object()) return std::nullopt;
    } catch (const core::JsonReadError&) {
        return std::nullopt;
    }
    return MembersOf(json);
}

bool IsString(std::string_view value) noexcept { return !value.empty() && value.front() == '"'; }

// The text of a JSON string as written, its escapes resolved.
std::string StringText(std::string_view value) { return std::string(core::ParseJson(value, {}).as_string()); }

}  // namespace

std::vector<AssistantBlock> AssistantBlocks::Split(std::string_view text) {
    AssistantBlockCutter cutter;
    static_cast<void>(cutter.Append(text));
    return cutter.Blocks();
}

void AssistantBlocks::AddProse(std::vector<AssistantBlock>& blocks, std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined.push_back('\n');
        joined += lines[i];
    }
    AddProseText(blocks, joined);
    lines.clear();
}

std::size_t AssistantBlockCutter::Append(std::string_view piece) {
    // What the last append made of the unended line is made again.
    const std::size_t changed = done_;
    blocks_.resize(done_);
    partial_ += piece;
    std::size_t start = 0;
    for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n', start)) {
        std::string_view line(partial_.data() + start, end - start);
        // A carriage return and line feed pair ends a line as a line feed does; a lone one stays.
        if (line.ends_with('\r')) line.remove_suffix(1);
        Take(blocks_, open_, line);
        start = end + 1;
    }
    partial_.erase(0, start);
    done_ = blocks_.size();
    // The text so far ends in the unended line.
    Open open = open_;
    Take(blocks_, open, partial_);
    Close(blocks_, open);
    return changed;
}

void AssistantBlockCutter::Take(std::vector<AssistantBlock>& blocks, Open& open, std::string_view line) {
    if (!open.InCode && line.starts_with(Fence)) {
        CloseProse(blocks, open);
        open.InCode = true;
        open.Language = std::string(text::Trim(line.substr(Fence.size())));
        return;
    }
    if (open.InCode && text::Trim(line) == Fence) {
        Close(blocks, open);
        return;
    }
    if (!open.InCode && open.Lines.size() >= AssistantBlocks::LongProse && text::IsBlank(line)) {
        CloseProse(blocks, open);
        return;
    }
    if (open.HasLines) open.Lines.push_back('\n');
    open.Lines += line;
    open.HasLines = true;
    if (!open.InCode && open.Lines.size() >= AssistantBlocks::LongLines) CloseProse(blocks, open);
}

void AssistantBlockCutter::Close(std::vector<AssistantBlock>& blocks, Open& open) {
    if (!open.InCode) {
        CloseProse(blocks, open);
        return;
    }
    blocks.push_back({.IsCode = true, .Language = std::exchange(open.Language, {}), .Text = std::exchange(open.Lines, {})});
    open.HasLines = false;
    open.InCode = false;
}

void AssistantBlockCutter::CloseProse(std::vector<AssistantBlock>& blocks, Open& open) {
    AddProseText(blocks, open.Lines);
    open.Lines.clear();
    open.HasLines = false;
}

std::vector<AssistantSpan> AssistantBlocks::Spans(std::string_view text) {
    std::vector<AssistantSpan> spans;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('`', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('`', open + 1);
        if (close == std::string_view::npos) {
            spans.push_back({.IsCode = false, .Text = std::string(text.substr(at))});
            break;
        }
        if (open > at) spans.push_back({.IsCode = false, .Text = std::string(text.substr(at, open - at))});
        if (close == open + 1) {
            spans.push_back({.IsCode = false, .Text = std::string(text.substr(open, 2))});
        } else {
            spans.push_back({.IsCode = true, .Text = std::string(text.substr(open + 1, close - open - 1))});
        }
        at = close + 1;
    }
    return spans;
}

std::string AssistantBlocks::ArgumentLines(std::string_view json) {
    const std::optional<std::vector<RawMember>> members = ObjectMembers(json);
    if (!members) return std::string(json);
    std::string lines;
    for (const RawMember& member : *members) {
        if (!lines.empty()) lines.push_back('\n');
        lines += StringText(member.Name);
        lines += ": ";
        lines += IsString(member.Value) ? StringText(member.Value) : std::string(member.Value);
    }
    return lines;
}

std::optional<std::string> AssistantBlocks::ScriptOf(std::string_view json) {
    const std::optional<std::vector<RawMember>> members = ObjectMembers(json);
    if (!members) return std::nullopt;
    std::optional<std::string> longest;
    std::size_t longestLength = 0;
    for (const RawMember& member : *members) {
        if (!IsString(member.Value)) continue;
        std::string value = StringText(member.Value);
        const std::size_t length = text::Utf16Length(value);
        if (!longest || length > longestLength) {
            longest = std::move(value);
            longestLength = length;
        }
    }
    if (longest && longest->find_first_of(" \n") != std::string::npos) return longest;
    return std::nullopt;
}

}  // namespace wrenhold::desktop
