#include "engine/probes/ExpiryWords.h"

#include <gtest/gtest.h>

#include <chrono>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

TEST(ExpiryWordsTest, TheDateIsTheUtcDay) {
    EXPECT_EQ(ExpiryDate(sys_days(2026y / March / 1) + 23h + 59min + 59s), "2026-03-01");
    EXPECT_EQ(ExpiryDate(sys_days(2026y / March / 2)), "2026-03-02");
    EXPECT_EQ(ExpiryDate(sys_days(1999y / January / 9) + 1h), "1999-01-09");
}

TEST(ExpiryWordsTest, TheDetailAddsTheDaysLeftInWords) {
    const auto expires = sys_days(2026y / March / 1) + 4h;
    EXPECT_EQ(ExpiryDetail(expires, 27), "2026-03-01, in 27 days");
    EXPECT_EQ(ExpiryDetail(expires, 0), "2026-03-01, today");
    EXPECT_EQ(ExpiryDetail(expires, -3), "2026-03-01, 3 days ago");
}

}  // namespace
}  // namespace wrenhold::ondrel
