#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace wrenhold::ondrel {

// An RDAP event date as an instant: the ISO 8601 forms that RDAP servers write (RFC 3339 and its
// relatives): "yyyy-MM-dd", optionally followed by "T" (or a space) and "HH:mm", ":ss" and a
// fraction, and by "Z" or an offset "+hh:mm", "+hhmm" or "+hh". A time without an offset is UTC.
// None for any other text or for a date or time that does not exist.
[[nodiscard]] std::optional<std::chrono::system_clock::time_point> ParseRdapDate(std::string_view text);

}  // namespace wrenhold::ondrel
