// The ping probe in the private network that desktop/tests/peers/ping-network sets up: a host that
// never answers, routes that refuse, ICMPv6 errors, names that do not resolve, and each kind of ICMP
// socket. Run through that script (CTest does); run alone, every test says it was skipped.
#include "EchoForger.h"
#include "PingTesting.h"
#include "engine/probes/SilentDnsServer.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace wrenhold::ondrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::Check;
using testing::PingMonitor;
using testing::SilentDnsServer;

constexpr auto SilentHost = "192.0.2.1";
constexpr auto SilentIpv6Host = "2001:db8:1::";

// "datagram", "raw" or "none": the ICMP sockets the script lets this process open; empty outside it.
std::string AllowedSockets() {
    const char* sockets = std::getenv("WRENHOLD_PING_NETWORK");
    return sockets == nullptr ? "" : sockets;
}

class PingNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (AllowedSockets().empty()) {
            GTEST_SKIP() << "skipped: run through desktop/tests/peers/ping-network, which makes the private network "
                            "these pings need.";
        }
        if (AllowedSockets() == "none") GTEST_SKIP() << "skipped: this run allows no ICMP sockets.";
    }

    core::Runtime runtime_;
};

TEST_F(PingNetworkTest, SocketIsTheKindTheNetworkAllows) {
    const auto expected = AllowedSockets() == "datagram" ? IcmpSocketKind::Datagram : IcmpSocketKind::Raw;
    for (const char* address : {"127.0.0.1", "::1"}) {
        EXPECT_EQ(runtime_.RunSync(testing::ChooseSocket(address)).Kind, expected) << address;
    }
}

TEST_F(PingNetworkTest, LoopbackAnswersThroughThatSocket) {
    for (const char* address : {"127.0.0.1", "::1"}) {
        const auto result = Check(runtime_, PingMonitor(address));
        EXPECT_TRUE(result.Up) << address << ": " << result.Summary;
        EXPECT_TRUE(result.Summary.starts_with("4 of 4 answered, ")) << address << ": " << result.Summary;
    }
}

TEST_F(PingNetworkTest, RefusalsAndErrorsAreWordedByTheirStatus) {
    struct Case {
        const char* Address;
        std::string Words;
    };
    const Case cases[] = {
        {"198.51.100.1", "Its network is unreachable."},           // no route
        {"203.0.113.1", "The host is unreachable."},               // an "unreachable" route
        {"203.0.113.200", "The reply was DestinationProhibited."},  // a "prohibit" route
        {"2001:db8::1", "Its network is unreachable."},            // an ICMPv6 "no route" error
    };
    for (const auto& c : cases) {
        const auto result = Check(runtime_, PingMonitor(c.Address, 3, 5));
        EXPECT_FALSE(result.Up) << c.Address;
        EXPECT_FALSE(result.Failed) << c.Address;
        EXPECT_EQ(result.Summary, "Did not answer 3 pings. " + c.Words) << c.Address;
        EXPECT_EQ(result.Error, c.Words) << c.Address;
    }
}

TEST_F(PingNetworkTest, SilentHostTimesOutEachEcho) {
    for (const char* address : {SilentHost, SilentIpv6Host}) {
        const auto result = Check(runtime_, PingMonitor(address, 1, 1));
        EXPECT_FALSE(result.Up) << address;
        EXPECT_FALSE(result.Failed) << address;
        EXPECT_EQ(result.Summary, "Did not answer 1 ping. Each timed out.") << address;
        EXPECT_EQ(result.Error, "Each timed out.") << address;
    }
}

// Anyone can send an echo reply with the right identifier and sequence number; a down host whose
// echoes are answered from another address of the same family is still down.
TEST_F(PingNetworkTest, RepliesFromAnotherAddressDoNotAnswerTheEchoes) {
    for (const char* address : {SilentHost, SilentIpv6Host}) {
        const testing::EchoForger forger(address);
        ASSERT_EQ(forger.Problem(), "") << address;
        const auto result = Check(runtime_, PingMonitor(address, 2, 2));
        EXPECT_GE(forger.Forged(), 2) << address << ": no replies were forged, so nothing was shown";
        EXPECT_FALSE(result.Up) << address << ": " << result.Summary;
        EXPECT_EQ(result.Summary, "Did not answer 2 pings. Each timed out.") << address;
    }
}

// The prober cancels a check once its TimeoutSeconds have passed; the echoes to a host that never
// answers must all end before that, so that the user reads that the host did not answer. A limit of
// three seconds leaves the series a reserve of a quarter second, room for timers that fire late on a
// busy machine.
TEST_F(PingNetworkTest, SilentHostIsReportedWithinTheCheckTimeLimit) {
    for (const std::int32_t count : {4, 10}) {
        core::CancelSource limit;
        limit.CancelAfter(std::chrono::seconds(3));
        ProbeResult result;
        ASSERT_NO_THROW(result = Check(runtime_, PingMonitor(SilentHost, count, 3), limit.Token())) << count;
        EXPECT_EQ(result.Summary, "Did not answer " + std::to_string(count) + " pings. Each timed out.");
    }
}

TEST_F(PingNetworkTest, NameThatDoesNotResolveCannotBePinged) {
    const auto result = Check(runtime_, PingMonitor("nothing.invalid"));
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    ASSERT_TRUE(result.Error);
    EXPECT_FALSE(result.Error->empty());
    std::string reason = *result.Error;
    while (reason.ends_with('.')) reason.pop_back();
    EXPECT_EQ(result.Summary, "Could not be pinged. " + reason + ".");
    EXPECT_EQ(result.Details, std::nullopt);
}

TEST_F(PingNetworkTest, CancellationEndsAnEchoAtOnce) {
    core::CancelSource caller;
    caller.CancelAfter(milliseconds(200));
    const auto started = steady_clock::now();
    EXPECT_THROW(Check(runtime_, PingMonitor(SilentHost, 4, 30), caller.Token()), core::OperationCanceledException);
    EXPECT_LT(steady_clock::now() - started, milliseconds(1500));
}

TEST_F(PingNetworkTest, CancellationEndsANameLookUpAtOnce) {
    const SilentDnsServer server;
    ASSERT_TRUE(server.Bound()) << "the silent DNS server could not listen on 127.0.0.1:53";
    core::CancelSource caller;
    caller.CancelAfter(milliseconds(200));
    const auto started = steady_clock::now();
    EXPECT_THROW(Check(runtime_, PingMonitor("silent.invalid", 4, 30), caller.Token()),
                 core::OperationCanceledException);
    EXPECT_LT(steady_clock::now() - started, milliseconds(1500));
}

TEST(PingNotAllowedTest, MachineThatCannotSendPingsGivesAFailedCheckSayingWhatToDo) {
    if (AllowedSockets() != "none") {
        GTEST_SKIP() << "skipped: run through desktop/tests/peers/ping-network none, which takes away every way to "
                        "send pings.";
    }
    core::Runtime runtime;
    for (const char* address : {"127.0.0.1", "::1"}) {
        const auto result = Check(runtime, PingMonitor(address));
        EXPECT_TRUE(result.Failed) << address;
        EXPECT_FALSE(result.Up) << address;
        const std::string reason = "This computer does not let the program send pings. Allow them for every group with "
                                   "sysctl -w net.ipv4.ping_group_range=\"0 2147483647\", or give the program the "
                                   "right to open raw sockets with setcap cap_net_raw+ep ";
        ASSERT_TRUE(result.Error) << address;
        EXPECT_TRUE(result.Error->starts_with(reason)) << *result.Error;
        EXPECT_TRUE(result.Error->find("engine_ping_network_tests") != std::string::npos) << *result.Error;
        EXPECT_EQ(result.Summary, "A ping could not be sent from here. " + *result.Error);
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
