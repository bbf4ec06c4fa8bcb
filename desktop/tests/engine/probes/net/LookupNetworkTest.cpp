// Name look-ups of the TCP probes in the private network that desktop/tests/peers/private-resolver
// sets up, whose only DNS server is one the test serves (or leaves silent) on 127.0.0.1:53. Run
// through that script (CTest does); run alone, every test says it was skipped.
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/OndrelProber.h"
#include "engine/probes/SilentDnsServer.h"
#include "engine/probes/dns/DnsProbe.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/project/OndrelProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::SilentDnsServer;

// The resolver of the private network waits 5 seconds for an answer; a prompt end is well within.
constexpr milliseconds Prompt{1500};

class LookupNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("WRENHOLD_PRIVATE_RESOLVER") == nullptr) {
            GTEST_SKIP() << "skipped: run through desktop/tests/peers/private-resolver, whose DNS server these "
                            "look-ups need.";
        }
    }

    core::Runtime runtime_;
};

// A monitor of each probe that opens a TCP connection, to a name that the silent server never answers.
std::vector<OndrelMonitor> TcpMonitors() {
    std::vector<OndrelMonitor> monitors;
    for (const OndrelKind kind : {OndrelKind::Port, OndrelKind::Certificate, OndrelKind::Mail}) {
        OndrelMonitor monitor{.Name = "Silent", .Kind = kind, .Address = "silent.invalid", .Port = 25};
        monitor.TimeoutSeconds = 1;
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

TEST_F(LookupNetworkTest, TheTimeLimitEndsATcpProbesLookUpAtOnce) {
    const SilentDnsServer server;
    ASSERT_TRUE(server.Bound()) << "the silent DNS server could not listen on 127.0.0.1:53";
    OndrelProber prober(runtime_);
    for (const OndrelMonitor& monitor : TcpMonitors()) {
        const auto started = steady_clock::now();
        const OndrelCheck check = runtime_.RunSync(prober.CheckAsync(monitor, {}));
        EXPECT_EQ(check.Error, "Timed out.") << OndrelProject::KindName(monitor.Kind) << ": " << check.Summary;
        EXPECT_LT(steady_clock::now() - started, std::chrono::seconds(1) + Prompt)
            << OndrelProject::KindName(monitor.Kind);
    }
}

TEST_F(LookupNetworkTest, TheCallersCancellationEndsATcpProbesLookUpAtOnce) {
    const SilentDnsServer server;
    ASSERT_TRUE(server.Bound()) << "the silent DNS server could not listen on 127.0.0.1:53";
    OndrelProber prober(runtime_);
    for (OndrelMonitor monitor : TcpMonitors()) {
        monitor.TimeoutSeconds = 30;
        core::CancelSource caller;
        caller.CancelAfter(milliseconds(200));
        const auto started = steady_clock::now();
        EXPECT_THROW((void)runtime_.RunSync(prober.CheckAsync(monitor, caller.Token())),
                     core::OperationCanceledException)
            << OndrelProject::KindName(monitor.Kind);
        EXPECT_LT(steady_clock::now() - started, Prompt) << OndrelProject::KindName(monitor.Kind);
    }
}

// /etc/hosts still answers first in the private network, without the DNS server.
TEST_F(LookupNetworkTest, ANameGivesEveryEndpointAtThePortAndAnAddressGivesItself) {
    const auto local = runtime_.RunSync(ResolveEndpointsAsync("localhost", 8443, {}));
    ASSERT_FALSE(local.empty());
    for (const auto& endpoint : local) {
        EXPECT_TRUE(endpoint.address().is_loopback()) << endpoint.address().to_string();
        EXPECT_EQ(endpoint.port(), 8443);
    }
    const auto literal = runtime_.RunSync(ResolveEndpointsAsync("::1", 25, {}));
    ASSERT_EQ(literal.size(), 1U);
    EXPECT_EQ(literal.front().address().to_string(), "::1");
    EXPECT_EQ(literal.front().port(), 25);
}

// Without a DNS server in the private network, the system's resolver fails: a problem in its own
// words, not a missing name.
TEST_F(LookupNetworkTest, TheDnsProbeWordsAFailureOfThisComputersResolver) {
    OndrelMonitor monitor{.Name = "Names", .Kind = OndrelKind::Dns, .Address = "nowhere.test"};
    monitor.RecordType = "A";
    DnsProbe probe;
    const ProbeResult result = runtime_.RunSync(probe.CheckAsync(monitor, {}, {}));
    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Summary, "nowhere.test A: Host not found (non-authoritative), try again later.");
    EXPECT_EQ(result.Error, "Host not found (non-authoritative), try again later.");
}

}  // namespace
}  // namespace wrenhold::ondrel
