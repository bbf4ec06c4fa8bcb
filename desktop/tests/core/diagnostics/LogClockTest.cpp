#include "core/diagnostics/LogClock.h"

#include "core/diagnostics/LogTesting.h"

#include <date/date.h>
#include <date/tz.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace wrenhold::core::diagnostics {
namespace {

using namespace std::chrono;

system_clock::time_point At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms) {
    return date::sys_days{date::year{y} / date::month{mo} / date::day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

struct StampCase {
    const char* Name;
    system_clock::time_point When;
    const char* Zone;
    std::string File;
    std::string Local;
};

// Test names show the case's name.
void PrintTo(const StampCase& c, std::ostream* out) { *out << c.Name; }

class LocalStampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(LocalStampTest, UsesTheClocksZone) {
    const StampCase& c = GetParam();
    const LogClock clock = testing::FixedClock(c.When, c.Zone);
    EXPECT_EQ(FileStamp(clock, c.When), c.File);
    EXPECT_EQ(LocalStamp(clock, c.When), c.Local);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalStampTest,
    ::testing::Values(
        StampCase{"HalfHourEast", At(2024, 3, 5, 14, 7, 9, 45), "Asia/Kolkata", "20240305-193709-045",
                  "2024-03-05 19:37:09 +05:30"},
        StampCase{"HalfHourWest", At(2024, 3, 5, 14, 7, 9, 45), "America/St_Johns", "20240305-103709-045",
                  "2024-03-05 10:37:09 -03:30"},
        StampCase{"Utc", At(2024, 3, 5, 14, 7, 9, 45), "Etc/UTC", "20240305-140709-045", "2024-03-05 14:07:09 +00:00"},
        StampCase{"IntoTheNextYear", At(2024, 12, 31, 23, 30, 0, 999), "Pacific/Kiritimati", "20250101-133000-999",
                  "2025-01-01 13:30:00 +14:00"},
        StampCase{"SummerTime", At(2024, 7, 1, 12, 0, 0, 0), "Europe/London", "20240701-130000-000",
                  "2024-07-01 13:00:00 +01:00"}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(UtcStampTest, GivesMillisecondsRoundedDown) {
    EXPECT_EQ(UtcStamp(At(2024, 3, 5, 14, 7, 9, 45) + microseconds(999)), "2024-03-05 14:07:09.045");
    EXPECT_EQ(UtcStamp(system_clock::time_point{} - microseconds(1)), "1969-12-31 23:59:59.999");
}

}  // namespace
}  // namespace wrenhold::core::diagnostics
