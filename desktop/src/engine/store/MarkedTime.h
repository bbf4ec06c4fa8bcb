#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// A date and time as a host agent's ISO 8601 text gives it: a clock reading in 100 ns ticks from
// 0001-01-01T00:00:00, marked as UTC ("Z"), as this computer's local time (a text with an offset,
// converted on reading) or not marked at all (neither). Two times are equal when their ticks are,
// whatever their marks, so a UTC time equals the unmarked time of the same reading.
struct MarkedTime {
    enum class Mark : std::uint8_t { Unmarked, Utc, Local };
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    // 9999-12-31T23:59:59.9999999, the latest time that can be written.
    static constexpr Ticks MaxTicks{3'155'378'975'999'999'999};

    Ticks SinceYearOne{};  // the earliest time by default
    Mark Kind = Mark::Unmarked;

    // Reads "yyyy-MM-dd", optionally followed by "T", "HH:mm", ":ss" and a fraction of a second
    // (its first seven digits count), then "Z", an offset "+HH:mm" or "-HH:mm", or nothing. A time
    // with an offset becomes this computer's local time. Nothing for any other text, or for a
    // time before year 1 or after year 9999.
    [[nodiscard]] static std::optional<MarkedTime> Parse(std::string_view text);

    // The ISO 8601 round-trip form: "yyyy-MM-ddTHH:mm:ss", a fraction of a second without trailing
    // zeros when there is one, and "Z" for UTC, this computer's offset at that time for a local
    // time, nothing when unmarked.
    [[nodiscard]] std::string ToIso() const;

    friend bool operator==(const MarkedTime& a, const MarkedTime& b) noexcept {
        return a.SinceYearOne == b.SinceYearOne;
    }
};

}  // namespace wrenhold::ondrel
