#include "engine/probes/ping/PingReport.h"

#include "engine/probes/ping/PingProbe.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

TEST(PingReportTest, AllAnsweredGivesTheAverageAndTheRange) {
    const auto result = PingReport(4, {10, 12, 11, 15}, IcmpStatus::Success);
    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Degraded);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Summary, "4 of 4 answered, 12 ms on average.");
    EXPECT_EQ(result.ResponseMs, 12.0);
    ASSERT_TRUE(result.Details);
    EXPECT_EQ(result.Details->Items(), (std::vector<CheckDetail>{{"Answered", "4 of 4"},
                                                                 {"Round trip", "10 ms to 15 ms, 12 ms on average"}}));
    EXPECT_EQ(result.Error, std::nullopt);
    EXPECT_EQ(result.DaysLeft, std::nullopt);
    EXPECT_EQ(result.Findings, std::nullopt);
}

TEST(PingReportTest, SomeUnansweredIsUpButDegraded) {
    const auto result = PingReport(4, {1, 2, 4}, IcmpStatus::TimedOut);
    EXPECT_TRUE(result.Up);
    EXPECT_TRUE(result.Degraded);
    EXPECT_EQ(result.Summary, "3 of 4 answered, 2 ms on average.");
    EXPECT_DOUBLE_EQ(*result.ResponseMs, 7.0 / 3.0);
    EXPECT_EQ(result.Details->Items().at(0), (CheckDetail{"Answered", "3 of 4"}));
}

TEST(PingReportTest, NoneAnsweredIsDownWithTheWordsOfTheLastStatus) {
    struct Case {
        std::int32_t Count;
        IcmpStatus Last;
        std::string Summary;
        std::string Error;
    };
    const Case cases[] = {
        {4, IcmpStatus::TimedOut, "Did not answer 4 pings. Each timed out.", "Each timed out."},
        {1, IcmpStatus::TimedOut, "Did not answer 1 ping. Each timed out.", "Each timed out."},
        {3, IcmpStatus::DestinationHostUnreachable, "Did not answer 3 pings. The host is unreachable.",
         "The host is unreachable."},
    };
    for (const auto& c : cases) {
        const auto result = PingReport(c.Count, {}, c.Last);
        EXPECT_FALSE(result.Up);
        EXPECT_FALSE(result.Degraded);
        EXPECT_FALSE(result.Failed);
        EXPECT_EQ(result.Summary, c.Summary);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_EQ(result.ResponseMs, std::nullopt);
        ASSERT_TRUE(result.Details);
        EXPECT_EQ(result.Details->Items(), (std::vector<CheckDetail>{{"Answered", "0 of " + std::to_string(c.Count)}}));
    }
}

TEST(PingProbeWordsTest, EachStatusHasItsWords) {
    const std::pair<IcmpStatus, std::string> cases[] = {
        {IcmpStatus::DestinationNetworkUnreachable, "Its network is unreachable."},
        {IcmpStatus::DestinationHostUnreachable, "The host is unreachable."},
        {IcmpStatus::TimedOut, "Each timed out."},
        {IcmpStatus::TtlExpired, "The time to live ran out on the way."},
        {IcmpStatus::DestinationUnreachable, "The destination is unreachable."},
        {IcmpStatus::DestinationProhibited, "The reply was DestinationProhibited."},
        {IcmpStatus::PacketTooBig, "The reply was PacketTooBig."},
        {IcmpStatus::TtlReassemblyTimeExceeded, "The reply was TtlReassemblyTimeExceeded."},
        {IcmpStatus::BadRoute, "The reply was BadRoute."},
        {static_cast<IcmpStatus>(11011), "The reply was 11011."},
    };
    for (const auto& [status, words] : cases) EXPECT_EQ(PingProbe::Words(status), words);
}

}  // namespace
}  // namespace wrenhold::ondrel
