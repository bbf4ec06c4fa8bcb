#pragma once

#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading Resource Manager's answers for the Azure probe. A property read as text counts only when
// it is a JSON string inside a JSON object; any other shape reads as absent.
namespace wrenhold::ondrel::azure_answer {

// The member of an object, or null when the value is no object or lacks it.
[[nodiscard]] const boost::json::value* Member(const boost::json::value* value, std::string_view name) noexcept;

// The member's text, or none.
[[nodiscard]] std::optional<std::string> Text(const boost::json::value* value, std::string_view name);

// The answer's "properties"; fails with OndrelException when it has none, as Resource Manager always
// sends them. `resource` names the resource for the message.
[[nodiscard]] const boost::json::value& Properties(const boost::json::value& answer, std::string_view resource);

// The member as a 64-bit whole number, 0 when absent; fails with OndrelException when it is present
// but no such number.
[[nodiscard]] std::int64_t Count(const boost::json::value* value, std::string_view name, std::string_view resource);

}  // namespace wrenhold::ondrel::azure_answer
