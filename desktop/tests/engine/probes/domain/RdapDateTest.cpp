#include "engine/probes/domain/RdapDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

struct DateCase {
    const char* Name;
    std::string Text;
    std::optional<system_clock::time_point> Instant;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.Name; }

const system_clock::time_point March1 = sys_days(2026y / March / 1);

class RdapDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(RdapDateTest, ReadsTheInstant) {
    EXPECT_EQ(ParseRdapDate(GetParam().Text), GetParam().Instant);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, RdapDateTest,
    ::testing::Values(DateCase{"Utc", "2026-03-01T04:00:00Z", March1 + 4h},
                      DateCase{"WithoutOffsetIsUtc", "2026-03-01T04:00:00", March1 + 4h},
                      DateCase{"LowerCaseLetters", "2026-03-01t04:00:00z", March1 + 4h},
                      DateCase{"EastOffset", "2026-03-01T04:00:00+02:00", March1 + 2h},
                      DateCase{"WestOffsetWithoutColon", "2026-03-01T04:00:00-0530", March1 + 9h + 30min},
                      DateCase{"OffsetInHours", "2026-03-01T23:30:00-01", March1 + 24h + 30min},
                      DateCase{"Fraction", "2026-03-01T04:00:00.25Z", March1 + 4h + 250ms},
                      DateCase{"LongFraction", "2026-03-01T04:00:00.1234567891Z", March1 + 4h + 123456789ns},
                      DateCase{"WithoutSeconds", "2026-03-01T04:05Z", March1 + 4h + 5min},
                      DateCase{"SpaceSeparator", "2026-03-01 04:00:00Z", March1 + 4h},
                      DateCase{"DateOnlyIsMidnight", "2026-03-01", March1},
                      DateCase{"DayThatDoesNotExist", "2026-02-30T00:00:00Z", std::nullopt},
                      DateCase{"HourOutOfRange", "2026-03-01T24:00:00Z", std::nullopt},
                      DateCase{"OffsetOutOfRange", "2026-03-01T04:00:00+15:00", std::nullopt},
                      DateCase{"TextAfterTheZone", "2026-03-01T04:00:00Z soon", std::nullopt},
                      DateCase{"EmptyFraction", "2026-03-01T04:00:00.Z", std::nullopt},
                      DateCase{"BeyondTheClock", "9999-12-31T23:59:59Z", std::nullopt},
                      DateCase{"ShortYear", "26-03-01", std::nullopt},
                      DateCase{"Words", "next March", std::nullopt},
                      DateCase{"Empty", "", std::nullopt}),
    [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace wrenhold::ondrel
