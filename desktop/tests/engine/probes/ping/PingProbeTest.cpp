// The ping probe against this machine's own loopback addresses.
#include "PingTesting.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wrenhold::ondrel {
namespace {

using testing::Check;
using testing::PingMonitor;

// Whether this machine has the IPv6 loopback address: a socket can be bound to ::1.
bool HasIpv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

class PingProbeTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "::1" && !HasIpv6Loopback()) GTEST_SKIP() << "skipped: this machine's loopback has no IPv6.";
        const auto choice = runtime_.RunSync(testing::ChooseSocket(GetParam()));
        if (!choice.Kind) GTEST_SKIP() << "skipped: this process may not send pings: " << choice.Reason;
    }

    core::Runtime runtime_;
};

TEST_P(PingProbeTest, LoopbackAnswersEveryEcho) {
    const auto result = Check(runtime_, PingMonitor(GetParam()));
    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_FALSE(result.Degraded);
    EXPECT_FALSE(result.Failed);
    EXPECT_TRUE(result.Summary.starts_with("4 of 4 answered, ")) << result.Summary;
    EXPECT_TRUE(result.Summary.ends_with(" on average.")) << result.Summary;
    ASSERT_TRUE(result.ResponseMs);
    EXPECT_LT(*result.ResponseMs, 1000.0);
    ASSERT_TRUE(result.Details);
    ASSERT_EQ(result.Details->size(), 2U);
    EXPECT_EQ((*result.Details)[0], (CheckDetail{"Answered", "4 of 4"}));
    EXPECT_EQ((*result.Details)[1].Name, "Round trip");
    EXPECT_EQ(result.Error, std::nullopt);
}

TEST_P(PingProbeTest, EchoesThatFollowEachOtherAreEachMatched) {
    const auto result = Check(runtime_, PingMonitor(GetParam(), 10, 2));
    EXPECT_TRUE(result.Summary.starts_with("10 of 10 answered, ")) << result.Summary;
}

TEST_P(PingProbeTest, CancelledTokenEndsTheCheckBeforeAnyEcho) {
    core::CancelSource source;
    source.Cancel();
    EXPECT_THROW(Check(runtime_, PingMonitor(GetParam()), source.Token()), core::OperationCanceledException);
}

INSTANTIATE_TEST_SUITE_P(Loopback, PingProbeTest, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& test) { return test.param == "::1" ? "Ipv6" : "Ipv4"; });

TEST(PingProbeArgumentsTest, CountBelowOneIsRefused) {
    core::Runtime runtime;
    EXPECT_THROW(Check(runtime, PingMonitor("127.0.0.1", 0)), std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::ondrel
