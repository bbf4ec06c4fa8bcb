#include "engine/probes/domain/RdapDate.h"

#include <cstddef>

namespace wrenhold::ondrel {
namespace {

// Reads the text from left to right; every step fails without moving on a mismatch.
class Reader {
public:
    explicit Reader(std::string_view text) noexcept : text_(text) {}

    [[nodiscard]] bool AtEnd() const noexcept { return at_ == text_.size(); }

    [[nodiscard]] bool Skip(char c) noexcept {
        if (AtEnd() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    [[nodiscard]] char Peek() const noexcept { return AtEnd() ? '\0' : text_[at_]; }

    // Exactly `count` decimal digits.
    [[nodiscard]] std::optional<int> Digits(std::size_t count) noexcept {
        if (text_.size() - at_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[at_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at_ += count;
        return value;
    }

    // A fraction of a second after its separator, to the clock's precision; further digits are
    // read and dropped.
    [[nodiscard]] std::optional<std::chrono::nanoseconds> Fraction() noexcept {
        std::int64_t nanos = 0;
        std::int64_t scale = 100'000'000;
        const std::size_t start = at_;
        while (!AtEnd() && text_[at_] >= '0' && text_[at_] <= '9') {
            nanos += (text_[at_] - '0') * scale;
            scale /= 10;
            ++at_;
        }
        if (at_ == start) return std::nullopt;
        return std::chrono::nanoseconds(nanos);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Whether the clock's time points reach the whole day (they count nanoseconds, so they span the
// years 1678 to 2262); a day beyond them has no time point to be.
bool Representable(std::chrono::year_month_day date) {
    using namespace std::chrono;
    const auto first = floor<days>(system_clock::time_point::min()) + days(1);
    const auto last = floor<days>(system_clock::time_point::max()) - days(1);
    const sys_days day(date);
    return day >= first && day <= last;
}

// The offset east of UTC after "Z" or a sign, or none when the zone is malformed.
std::optional<std::chrono::minutes> Offset(Reader& reader) {
    if (reader.Skip('Z') || reader.Skip('z')) return std::chrono::minutes(0);
    const bool negative = reader.Peek() == '-';
    if (!reader.Skip('+') && !reader.Skip('-')) return std::nullopt;
    const auto hours = reader.Digits(2);
    if (!hours || *hours > 14) return std::nullopt;
    int minutes = 0;
    if (!reader.AtEnd()) {
        (void)reader.Skip(':');
        const auto read = reader.Digits(2);
        if (!read || *read > 59) return std::nullopt;
        minutes = *read;
    }
    const std::chrono::minutes offset(*hours * 60 + minutes);
    return negative ? -offset : offset;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> ParseRdapDate(std::string_view text) {
    using namespace std::chrono;
    Reader reader(text);
    const auto y = reader.Digits(4);
    if (!y || !reader.Skip('-')) return std::nullopt;
    const auto m = reader.Digits(2);
    if (!m || !reader.Skip('-')) return std::nullopt;
    const auto d = reader.Digits(2);
    if (!d) return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok() || !Representable(date)) return std::nullopt;
    system_clock::time_point instant = sys_days(date);
    if (reader.AtEnd()) return instant;

    if (!reader.Skip('T') && !reader.Skip('t') && !reader.Skip(' ')) return std::nullopt;
    const auto hh = reader.Digits(2);
    if (!hh || *hh > 23 || !reader.Skip(':')) return std::nullopt;
    const auto mm = reader.Digits(2);
    if (!mm || *mm > 59) return std::nullopt;
    instant += hours(*hh) + minutes(*mm);
    if (reader.Skip(':')) {
        const auto ss = reader.Digits(2);
        if (!ss || *ss > 59) return std::nullopt;
        instant += seconds(*ss);
        if (reader.Skip('.') || reader.Skip(',')) {
            const auto fraction = reader.Fraction();
            if (!fraction) return std::nullopt;
            instant += duration_cast<system_clock::duration>(*fraction);
        }
    }
    if (reader.AtEnd()) return instant;
    const auto offset = Offset(reader);
    if (!offset || !reader.AtEnd()) return std::nullopt;
    return instant - *offset;
}

}  // namespace wrenhold::ondrel
