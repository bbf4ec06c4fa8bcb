#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cutting a text to a length with a mark that says it was cut; measured as Text.h measures, in
// UTF-16 code units, never splitting a character.
namespace wrenhold::text {

// The text when it holds at most `units` UTF-16 code units; otherwise its longest start that leaves
// one unit for "…", followed by "…", so the result never holds more than `units` units (at least
// one, the "…" itself). Looks at no more of the text than the limit needs.
[[nodiscard]] std::string CutWithEllipsis(std::string_view text, std::size_t units);

}  // namespace wrenhold::text
