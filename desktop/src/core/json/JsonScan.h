#pragma once

#include "core/json/JsonPath.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A light second pass over a JSON text that finds places, used only when something must be
// reported: the parser tells where a syntax error is but not on which path, and a value of the
// wrong type is found in the parsed tree, which does not know where it stood in the text.
// The pass reads comments and trailing commas too, walks any depth without recursion or stops at
// a fixed depth, and never fails: on text it cannot follow it stops and answers with what it has.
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

// The member names of the object at `path`, as written and in the order of the text.
[[nodiscard]] std::vector<std::string> MemberNames(std::string_view text, std::span<const JsonPathStep> path);

}  // namespace wrenhold::core::json_scan
