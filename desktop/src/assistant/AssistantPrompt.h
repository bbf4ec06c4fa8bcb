#pragma once

#include "assistant/AssistantRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::assistant {

// The CONTEXT block: the user turn that ends every request and tells the model what the user is
// looking at and what they ask. A header of short labelled lines, up to five sections (Objects,
// Differences, Statistics, Rules, Output) each within a budget, the task, and "END CONTEXT"; every
// value scrubbed. Lengths count UTF-16 code units, and the block stays within BlockLimit of them
// unless the header and the task alone are longer (they are never cut).
class AssistantPrompt {
public:
    static constexpr std::int64_t BlockLimit = 32'768;
    static constexpr std::int64_t ReserveCap = 2'048;     // the most a later section keeps back
    static constexpr std::int64_t SectionOverhead = 3;    // ":" and LF after the title, LF after the text
    static constexpr std::int64_t SkipThreshold = 135;    // a section that does not fit is left out at or below
    static constexpr std::int64_t CutMargin = 136;        // the trim notice and the LF before it
    static constexpr std::string_view TrimNotice =
        "(the list is trimmed here, as it was too long; it keeps the selection and what it links to; ask for a "
        "missing object rather than guess)";

    // The block for the context and the task; lines end with LF, and there is none after "END CONTEXT".
    [[nodiscard]] static std::string ContextBlock(const AssistantContext& context, std::string_view task);

    // The context with every member scrubbed: Tool always present (empty when it was absent); any
    // other member absent when blank.
    [[nodiscard]] static AssistantContext Scrub(const AssistantContext& context);

    // Appends label, ": ", the trimmed value and CR LF, only when the value is not blank.
    static void Line(std::string& builder, std::string_view label, const std::optional<std::string>& value);

    // The text whole when it fits the budget; else cut after its last line break at or before
    // UTF-16 index budget - CutMargin, followed by the trim notice, or the notice alone.
    [[nodiscard]] static std::string Fit(std::string_view text, std::int64_t budget);
};

}  // namespace wrenhold::assistant
