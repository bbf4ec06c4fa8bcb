#pragma once

#include "core/json/JsonPath.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A light second pass over a JSON text for what the parsed tree cannot tell: the parser tells where
// a syntax error is but not on which path, a value of the wrong type is found in the parsed tree,
// which does not know where it stood in the text, and an object keeps no order among member names
// that differ only in case. The pass reads comments and trailing commas too, walks any depth
// without recursion or stops at a fixed depth, and never fails: on text it cannot follow it stops
// and answers with what it has.
namespace wrenhold::core::json_scan {

struct LineColumn {
    int Line = 0;                // from 0
    int BytePositionInLine = 0;  // from 0
};

[[nodiscard]] LineColumn LineColumnOf(std::string_view text, std::size_t offset) noexcept;

// The path of the place at `offset`: the member or element being read there; of a place deeper
// than 256 levels, the path of its first 256.
[[nodiscard]] JsonPath PathAt(std::string_view text, std::size_t offset);

// Where the value at `path` starts. Member names match ignoring case and, of several members
// that match, the last one counts, as it is the one a lenient reader keeps.
[[nodiscard]] std::optional<std::size_t> ValueOffset(std::string_view text, std::span<const JsonPathStep> path);

// The member names, as written and in the order of the text, of each object in which two names are
// equal ignoring case, by the object's path as FormatJsonPath writes it. For a reader that must
// know which of such names was written last, which the parsed value cannot tell; one pass over the
// whole text, however many such objects it holds.
[[nodiscard]] std::unordered_map<std::string, std::vector<std::string>> ObjectsWithCaseTwins(std::string_view text);

}  // namespace wrenhold::core::json_scan
