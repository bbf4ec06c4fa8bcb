#include "engine/store/MarkedTime.h"

#include "core/time/TimeZones.h"

#include <date/tz.h>
#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;
using Ticks = MarkedTime::Ticks;
using Mark = MarkedTime::Mark;

constexpr Ticks YearOneToEpoch = sys_days{1970y / January / 1} - sys_days{year{1} / January / 1};

Ticks SinceYearOne(sys_time<Ticks> time) { return time.time_since_epoch() + YearOneToEpoch; }

TEST(MarkedTimeTest, ReadsAndWritesTheRoundTripForm) {
    const struct {
        std::string_view text;
        Ticks ticks;
        Mark mark;
        std::string_view written;
    } cases[] = {
        {"2026-05-01T12:30:45Z", SinceYearOne(sys_days{2026y / May / 1} + 12h + 30min + 45s), Mark::Utc,
         "2026-05-01T12:30:45Z"},
        {"2026-05-01T12:30:45.1200000Z",
         SinceYearOne(sys_days{2026y / May / 1} + 12h + 30min + 45s + 120ms), Mark::Utc, "2026-05-01T12:30:45.12Z"},
        {"2026-05-01T12:30:45.123456789Z",
         SinceYearOne(sys_days{2026y / May / 1} + 12h + 30min + 45s + Ticks{1234567}), Mark::Utc,
         "2026-05-01T12:30:45.1234567Z"},
        {"2026-05-01T12:30:45.0000001", SinceYearOne(sys_days{2026y / May / 1} + 12h + 30min + 45s + Ticks{1}),
         Mark::Unmarked, "2026-05-01T12:30:45.0000001"},
        {"2026-05-01T12:30", SinceYearOne(sys_days{2026y / May / 1} + 12h + 30min), Mark::Unmarked,
         "2026-05-01T12:30:00"},
        {"2024-02-29", SinceYearOne(sys_days{2024y / February / 29}), Mark::Unmarked, "2024-02-29T00:00:00"},
        {"0001-01-01T00:00:00", Ticks{0}, Mark::Unmarked, "0001-01-01T00:00:00"},
        {"9999-12-31T23:59:59.9999999Z", MarkedTime::MaxTicks, Mark::Utc, "9999-12-31T23:59:59.9999999Z"},
    };
    for (const auto& c : cases) {
        const auto time = MarkedTime::Parse(c.text);
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(time->SinceYearOne, c.ticks) << c.text;
        EXPECT_EQ(time->Kind, c.mark) << c.text;
        EXPECT_EQ(time->ToIso(), c.written) << c.text;
    }
}

TEST(MarkedTimeTest, ATimeWithAnOffsetBecomesThisComputersLocalTime) {
    const auto time = MarkedTime::Parse("2026-03-01T10:00:00.5+02:00");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->Kind, Mark::Local);
    const sys_time<Ticks> instant = sys_days{2026y / March / 1} + 8h + 500ms;
    const date::time_zone* zone = core::LocalZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(time->SinceYearOne, zone->to_local(instant).time_since_epoch() + YearOneToEpoch);

    // Written with this computer's offset, it reads back as the same local time.
    const auto again = MarkedTime::Parse(time->ToIso());
    ASSERT_TRUE(again) << time->ToIso();
    EXPECT_EQ(again->SinceYearOne, time->SinceYearOne);
    EXPECT_EQ(again->Kind, Mark::Local);
}

TEST(MarkedTimeTest, ComparesByTicksAlone) {
    EXPECT_EQ(*MarkedTime::Parse("2026-05-01T12:30:00Z"), *MarkedTime::Parse("2026-05-01T12:30:00"));
    EXPECT_NE(*MarkedTime::Parse("2026-05-01T12:30:00Z"), *MarkedTime::Parse("2026-05-01T12:30:00.0000001Z"));
    EXPECT_EQ(MarkedTime{}, *MarkedTime::Parse("0001-01-01"));
}

TEST(MarkedTimeTest, RefusesWhatIsNotAnIsoTime) {
    for (const std::string_view text : {
             "", "yesterday", "2026-5-01T12:30:00Z", "2026-05-01 12:30:00Z", "2026-13-01T00:00:00Z",
             "2026-02-29T00:00:00Z", "0000-01-01T00:00:00Z", "2026-05-01T24:00:00Z", "2026-05-01T12:60:00Z",
             "2026-05-01T12:30:60Z", "2026-05-01T12Z", "2026-05-01T12:30:00.Z", "2026-05-01T12:30:00ZZ",
             "2026-05-01T12:30:00+0200", "2026-05-01T12:30:00+14:01", "2026-05-01T12:30:00+02:60",
             "2026-05-01T12:30:00.12345678901234567Z", "2026-05-01Z", "0001-01-01T00:00:00+01:00",
             "9999-12-31T23:59:59-01:00", " 2026-05-01T12:30:00Z", "2026-05-01T12:30:00Z ",
         }) {
        EXPECT_FALSE(MarkedTime::Parse(text)) << text;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
