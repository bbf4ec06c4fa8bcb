#pragma once

#include "engine/project/CheckDetail.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel {

// The JSON of the history store's list columns: a check's details (an array of objects with
// "name" and "value") and the names of monitors and groups (an array of strings). Reading is
// strict: no comments, no trailing commas, member names matched with their case, unknown
// members skipped, every value of its JSON type, at most 64 levels. A text that breaks a rule
// fails as a whole with a core::JsonReadError naming the path, line and byte position. Writing
// is compact, with every character outside ASCII and <, >, & and ' as \u escapes.
class OndrelJsonContext {
public:
    // The details in order; nothing when the text is the JSON null. A missing or null "name" or
    // "value" reads as none, which is written as null; an element that is not an object, null
    // included, is an error.
    [[nodiscard]] static std::optional<std::vector<CheckDetail>> ReadCheckDetails(std::string_view json);
    [[nodiscard]] static std::string WriteCheckDetails(std::span<const CheckDetail> details);

    // The names in order; nothing when the text is the JSON null. A null element reads as empty text.
    [[nodiscard]] static std::optional<std::vector<std::string>> ReadStringList(std::string_view json);
    [[nodiscard]] static std::string WriteStringList(std::span<const std::string> items);
};

}  // namespace wrenhold::ondrel
