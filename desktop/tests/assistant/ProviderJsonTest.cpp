#include "assistant/providers/ProviderJson.h"

#include <date/date.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace wrenhold::assistant::providers {
namespace {

using namespace std::chrono;
using date::sys_days;

TEST(ParseReleasedTest, ReadsATimeWithItsOffsetAndTakesOneWithoutAsUtcAndADateAloneAsItsMidnight) {
    const system_clock::time_point midnight = sys_days(date::year{2025} / 2 / 19);
    const struct {
        const char* Text;
        std::optional<system_clock::time_point> Time;
    } cases[] = {
        {"2025-02-19T00:00:00Z", midnight},
        {"2025-02-19T00:00:00z", midnight},
        {"2025-02-19T02:00:00+02:00", midnight},
        {"2025-02-18T19:00:00-05:00", midnight},
        {"2025-02-19T00:00:00", midnight},
        {"2025-02-19T00:00:00.250Z", midnight + 250ms},
        {"2025-02-19", midnight},
        {"2025-02-30", std::nullopt},
        {"2025-02-19T", std::nullopt},
        {"2025-02-19 ", std::nullopt},
        {"2025-2-19", std::nullopt},
        {"yesterday", std::nullopt},
        {"2025-02-19T00:00:00Z and more", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseReleased(c.Text), c.Time);
    }
}

TEST(SortModelsTest, NewestFirstUndatedLastAndTiesByIdInOrdinalOrder) {
    const system_clock::time_point day = sys_days(date::year{2025} / 1 / 1);
    std::vector<AssistantModel> models = {
        {"undated-b", "", std::nullopt}, {"old", "", day},         {"b-same", "", day + hours(24)},
        {"undated-A", "", std::nullopt}, {"B-same", "", day + hours(24)}, {"new", "", day + hours(48)},
    };
    SortModels(models);
    std::vector<std::string> ids;
    for (const AssistantModel& model : models) ids.push_back(model.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"new", "B-same", "b-same", "old", "undated-A", "undated-b"}));
}

TEST(ProviderJsonTest, IntegersOfTheWrongKindOrSizeFailAsNoAssistantException) {
    EXPECT_EQ(Int32Of(boost::json::value(7), "index"), 7);
    EXPECT_EQ(Int32Of(boost::json::value(std::uint64_t{9}), "index"), 9);
    for (const boost::json::value& wrong :
         {boost::json::value("7"), boost::json::value(nullptr), boost::json::value(1.5), boost::json::value(std::int64_t{1} << 40)}) {
        EXPECT_THROW((void)Int32Of(wrong, "index"), ProviderAnswerException);
    }
}

}  // namespace
}  // namespace wrenhold::assistant::providers
