#include "engine/store/MarkedTime.h"

#include "core/time/TimeZones.h"

#include <date/tz.h>
#include <fmt/format.h>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;
using Ticks = MarkedTime::Ticks;

constexpr Ticks YearOneToEpoch = sys_days{1970y / January / 1} - sys_days{year{1} / January / 1};

// A time of day may carry more fraction digits than ticks can hold; beyond these the text is
// refused rather than read without end.
constexpr std::size_t MaxFractionDigits = 16;
constexpr minutes MaxOffset = hours{14};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool AtEnd() const noexcept { return pos_ == text_.size(); }

    bool Take(char c) {
        if (AtEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    std::optional<int> Digits(std::size_t count) {
        if (text_.size() - pos_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i, ++pos_) {
            const char c = text_[pos_];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // One or more digits read as a fraction of a second, in ticks, cut after seven digits.
    std::optional<Ticks> Fraction() {
        std::int64_t ticks = 0;
        std::size_t count = 0;
        for (; !AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_, ++count) {
            if (count < 7) ticks = ticks * 10 + (text_[pos_] - '0');
        }
        if (count == 0 || count > MaxFractionDigits) return std::nullopt;
        for (; count < 7; ++count) ticks *= 10;
        return Ticks{ticks};
    }

    std::optional<char> Sign() {
        if (Take('+')) return '+';
        if (Take('-')) return '-';
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<Ticks> TimeOfDay(Reader& reader) {
    const auto h = reader.Digits(2);
    if (!h || !reader.Take(':')) return std::nullopt;
    const auto m = reader.Digits(2);
    if (!m || *h > 23 || *m > 59) return std::nullopt;
    Ticks time = hours{*h} + minutes{*m};
    if (!reader.Take(':')) return time;
    const auto s = reader.Digits(2);
    if (!s || *s > 59) return std::nullopt;
    time += seconds{*s};
    if (!reader.Take('.')) return time;
    const auto fraction = reader.Fraction();
    if (!fraction) return std::nullopt;
    return time + *fraction;
}

bool InRange(Ticks ticks) noexcept { return ticks >= Ticks::zero() && ticks <= MarkedTime::MaxTicks; }

sys_time<Ticks> AsSysTime(Ticks sinceYearOne) { return sys_time<Ticks>{sinceYearOne - YearOneToEpoch}; }

// This computer's local reading of an instant; UTC when the zone database cannot be read.
Ticks ToLocal(Ticks utcSinceYearOne) {
    const date::time_zone* zone = core::LocalZone();
    if (zone == nullptr) return utcSinceYearOne;
    return zone->to_local(AsSysTime(utcSinceYearOne)).time_since_epoch() + YearOneToEpoch;
}

// This computer's offset from UTC at a local reading; a reading that occurs twice takes the
// later (standard) offset, one the clocks skip the offset before the change.
minutes LocalOffset(Ticks localSinceYearOne) {
    const date::time_zone* zone = core::LocalZone();
    if (zone == nullptr) return minutes{0};
    const date::local_seconds local{floor<seconds>(localSinceYearOne - YearOneToEpoch)};
    const date::local_info info = zone->get_info(local);
    const date::sys_info& chosen = info.result == date::local_info::ambiguous ? info.second : info.first;
    return floor<minutes>(chosen.offset);
}

}  // namespace

std::optional<MarkedTime> MarkedTime::Parse(std::string_view text) {
    Reader reader(text);
    const auto y = reader.Digits(4);
    if (!y || !reader.Take('-')) return std::nullopt;
    const auto m = reader.Digits(2);
    if (!m || !reader.Take('-')) return std::nullopt;
    const auto d = reader.Digits(2);
    if (!d) return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (*y < 1 || !date.ok()) return std::nullopt;
    Ticks ticks = sys_days{date} - sys_days{year{1} / January / 1};
    if (reader.AtEnd()) return MarkedTime{ticks, Mark::Unmarked};

    if (!reader.Take('T')) return std::nullopt;
    const auto time = TimeOfDay(reader);
    if (!time) return std::nullopt;
    ticks += *time;
    if (reader.AtEnd()) return MarkedTime{ticks, Mark::Unmarked};
    if (reader.Take('Z')) {
        if (!reader.AtEnd()) return std::nullopt;
        return MarkedTime{ticks, Mark::Utc};
    }

    const auto sign = reader.Sign();
    if (!sign) return std::nullopt;
    const auto offsetHours = reader.Digits(2);
    if (!offsetHours || !reader.Take(':')) return std::nullopt;
    const auto offsetMinutes = reader.Digits(2);
    if (!offsetMinutes || *offsetMinutes > 59 || !reader.AtEnd()) return std::nullopt;
    const minutes offset = hours{*offsetHours} + minutes{*offsetMinutes};
    if (offset > MaxOffset) return std::nullopt;
    const Ticks utc = *sign == '+' ? ticks - offset : ticks + offset;
    if (!InRange(utc)) return std::nullopt;
    const Ticks local = ToLocal(utc);
    if (!InRange(local)) return std::nullopt;
    return MarkedTime{local, Mark::Local};
}

std::string MarkedTime::ToIso() const {
    const sys_time<Ticks> clock = AsSysTime(SinceYearOne);
    const sys_days day = floor<days>(clock);
    const year_month_day date{day};
    const hh_mm_ss<Ticks> time{clock - day};
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                   static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                   time.hours().count(), time.minutes().count(), time.seconds().count());
    if (const auto fraction = time.subseconds().count(); fraction != 0) {
        std::string digits = fmt::format("{:07}", fraction);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.';
        text += digits;
    }
    switch (Kind) {
        case Mark::Utc: text += 'Z'; break;
        case Mark::Local: {
            const minutes offset = LocalOffset(SinceYearOne);
            const minutes magnitude = abs(offset);
            text += fmt::format("{}{:02}:{:02}", offset < minutes{0} ? '-' : '+', magnitude.count() / 60,
                                magnitude.count() % 60);
            break;
        }
        case Mark::Unmarked: break;
    }
    return text;
}

}  // namespace wrenhold::ondrel
