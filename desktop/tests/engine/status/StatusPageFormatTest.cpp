#include "engine/status/StatusPage.h"

#include <gtest/gtest.h>

#include <limits>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

TEST(StatusPageFormatTest, PercentRoundsToTwoPlacesHalfToEvenAndNeverShowsAShortfallAsAHundred) {
    const struct {
        std::optional<double> share;
        std::string text;
    } cases[] = {
        {100, "100%"},
        {99.996, "99.99%"},
        {99.995, "99.99%"},
        {99.994, "99.99%"},
        {99.99, "99.99%"},
        {99.5, "99.5%"},
        {200.0 / 3.0, "66.67%"},
        {0, "0%"},
        {0.125, "0.12%"},  // halfway goes to the even neighbour
        {0.375, "0.38%"},
        {12.3, "12.3%"},
        {150, "150%"},  // not clamped
        {std::nullopt, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusPage::Percent(c.share), c.text) << c.share.value_or(-1);
    }
}

TEST(StatusPageFormatTest, DayClassFollowsTheDaysShare) {
    const year_month_day date{2026y / November / 2};
    const struct {
        std::int32_t checks;
        std::int32_t up;
        std::string_view word;
    } cases[] = {
        {0, 0, "none"},      {1000, 999, "working"}, {10, 10, "working"}, {100, 95, "degraded"},
        {10000, 9499, "down"}, {2, 0, "down"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusPage::DayClass(StatusDay{.Date = date, .Checks = c.checks, .Up = c.up}), c.word)
            << c.up << " of " << c.checks;
    }
}

TEST(StatusPageFormatTest, IncidentClassByState) {
    EXPECT_EQ(StatusPage::IncidentClass(IncidentState::Investigating), "down");
    EXPECT_EQ(StatusPage::IncidentClass(IncidentState::Identified), "degraded");
    EXPECT_EQ(StatusPage::IncidentClass(IncidentState::Monitoring), "degraded");
    EXPECT_EQ(StatusPage::IncidentClass(IncidentState::Resolved), "working");
    EXPECT_EQ(StatusPage::IncidentClass(static_cast<IncidentState>(9)), "down");
}

TEST(StatusPageFormatTest, TimeIsDayMonthYearAndTheMinuteInUtc) {
    const struct {
        system_clock::time_point utc;
        std::string text;
    } cases[] = {
        {sys_days{2026y / November / 2} + 20h + 5min + 59s + 999ms, "2 Nov 2026 20:05"},
        {sys_days{2026y / January / 31} + 0h, "31 Jan 2026 00:00"},
        {sys_days{2027y / December / 9} + 23h + 59min, "9 Dec 2027 23:59"},
        {sys_days{1969y / July / 20} + 20h + 17min + 40s, "20 Jul 1969 20:17"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusPage::Time(c.utc), c.text);
}

TEST(StatusPageFormatTest, LevelWordsNameTheWindowOfAMonitorUnderMaintenance) {
    const struct {
        StatusLevel level;
        std::optional<std::string> window;
        std::string words;
    } cases[] = {
        {StatusLevel::Working, std::nullopt, "Working"},
        {StatusLevel::Degraded, std::nullopt, "Degraded"},
        {StatusLevel::Down, std::nullopt, "Down"},
        {StatusLevel::Maintenance, "Database upgrade", "Maintenance: Database upgrade"},
        {StatusLevel::Unknown, std::nullopt, "Not checked"},
        {static_cast<StatusLevel>(7), std::nullopt, "Not checked"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusPage::LevelWords(StatusMonitor{.Name = "Api", .Level = c.level, .Maintenance = c.window}),
                  c.words);
    }
}

TEST(StatusPageFormatTest, OverallTakesTheFirstRuleThatHolds) {
    using enum StatusLevel;
    const struct {
        std::vector<StatusLevel> levels;
        std::string_view words;
        std::string_view word;
    } cases[] = {
        {{}, "Not checked yet", "unknown"},
        {{Unknown, Unknown}, "Not checked yet", "unknown"},
        {{Working, Unknown}, "All systems working", "working"},
        {{Working, Maintenance}, "Maintenance under way", "maintenance"},
        {{Maintenance, Degraded, Working}, "Some systems are degraded", "degraded"},
        {{Degraded, Down, Maintenance}, "Some systems are down", "down"},
    };
    for (const auto& c : cases) {
        std::vector<StatusMonitor> monitors;
        for (const StatusLevel level : c.levels) monitors.push_back(StatusMonitor{.Level = level});
        const auto [words, word] = StatusPage::Overall(monitors);
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(word, c.word);
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
