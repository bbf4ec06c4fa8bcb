#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::desktop {

// One block of an entry's text: prose, or a fenced code block with its language word.
struct AssistantBlock {
    bool IsCode = false;
    std::string Language;
    std::string Text;

    friend bool operator==(const AssistantBlock&, const AssistantBlock&) = default;
};

// One run of a line of prose: plain text, or the text between two backticks.
struct AssistantSpan {
    bool IsCode = false;
    std::string Text;

    friend bool operator==(const AssistantSpan&, const AssistantSpan&) = default;
};

// Cuts a text that grows at its end into the blocks AssistantBlocks::Split gives for the whole text,
// doing work only for what each piece adds: the lines that came whole are taken once, and only the
// blocks from the last still open one on are made again. A streamed answer of any length so costs
// each piece what it adds (plus the block it lands in), not the length of the whole answer.
class AssistantBlockCutter {
public:
    // Adds text at the end; gives the position of the first block that may differ from before
    // (blocks before it stay as they were; blocks may have been added or dropped from it on).
    std::size_t Append(std::string_view piece);

    // The blocks of everything appended so far.
    [[nodiscard]] const std::vector<AssistantBlock>& Blocks() const noexcept { return blocks_; }

private:
    // The block still open after the whole lines: code lines, or prose lines, as joined so far.
    struct Open {
        bool InCode = false;
        std::string Language;
        std::string Lines;
        bool HasLines = false;
    };

    static void Take(std::vector<AssistantBlock>& blocks, Open& open, std::string_view line);
    static void Close(std::vector<AssistantBlock>& blocks, Open& open);
    static void CloseProse(std::vector<AssistantBlock>& blocks, Open& open);

    std::vector<AssistantBlock> blocks_;
    // Blocks before this position are done: no later text changes them.
    std::size_t done_ = 0;
    Open open_;
    // The last line, not ended yet.
    std::string partial_;
};

// Cuts the assistant's text into what the chat shows: blocks at code fences, inline code spans in
// prose, and an action's JSON arguments as readable lines and as the script they carry. Texts are
// UTF-8; every cut is plain text, so nothing the model writes is ever read as markup.
class AssistantBlocks {
public:
    // Prose longer than this is cut into several blocks at its blank lines: a block of that size
    // is laid out again whole each time a streamed answer adds to it, and one of many times that
    // size would make every addition cost the length of the answer.
    static constexpr std::size_t LongProse = 4'000;
    // Prose that reaches this length with no blank line in it (a long list, say) ends its block at
    // that line's end all the same.
    static constexpr std::size_t LongLines = 8'000;

    // Blocks at fences of three backticks: a line that begins with a fence opens a code block (the
    // rest of the line is its language word); inside one, a line that is only a fence closes it. A
    // block still open at the end is a code block, so a streaming answer shows its code at once.
    // Code is kept as written; prose is trimmed and white-space-only prose gives no block. Prose of
    // LongProse bytes or more ends its block at its next blank line, and the prose after it starts
    // another; prose of LongLines bytes or more ends its block at the end of the line that took it
    // there.
    [[nodiscard]] static std::vector<AssistantBlock> Split(std::string_view text);

    // The prose step of Split: the lines joined by line feeds and trimmed become a prose block when
    // anything is left; the lines are emptied either way.
    static void AddProse(std::vector<AssistantBlock>& blocks, std::vector<std::string>& lines);

    // Plain and code spans of a line of prose; two adjacent backticks stay plain text, as does an
    // unpaired one.
    [[nodiscard]] static std::vector<AssistantSpan> Spans(std::string_view text);

    // One "name: value" line per member of a JSON object, in the document's order: strings without
    // their quotes, other values as written. Blank text reads as an empty object; text that is not
    // a JSON object comes back unchanged.
    [[nodiscard]] static std::string ArgumentLines(std::string_view json);

    // The longest string member of a JSON object (the first of equally long ones), when it holds a
    // space or a line feed, as a script worth copying; none otherwise.
    [[nodiscard]] static std::optional<std::string> ScriptOf(std::string_view json);
};

}  // namespace wrenhold::desktop
