#include "engine/probes/OndrelProber.h"
#include "engine/probes/snmp/FakeDevice.h"
#include "engine/probes/url/UrlProbe.h"

#include "ProberTesting.h"
#include "TcpTestServer.h"
#include "core/UserException.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "engine/project/OndrelProject.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using core::http::testing::Answer;
using core::http::testing::ServerExchange;
using core::http::testing::Since;
using core::http::testing::TestHttpServer;
using monitor::HealthState;

class OndrelProberTest : public testing::ProberTest {};

// Reads the request and never answers.
awaitable<void> Silence(ServerExchange& exchange) { co_await exchange.WaitForCloseAsync(); }

// Sends the head of a long answer, then nothing.
awaitable<void> StalledBody(ServerExchange& exchange) {
    co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nwel");
    co_await exchange.WaitForCloseAsync();
}

struct TimeoutCase {
    const char* Name;
    TestHttpServer::Handler Handler;
    std::int32_t TimeoutSeconds;
    const char* Summary;
};

// Test names show the case's name.
void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.Name; }

class OndrelProberTimeoutTest : public testing::ProberTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(OndrelProberTimeoutTest, AServerThatDoesNotAnswerInTimeGivesADownCheckThatTimedOut) {
    const TimeoutCase& c = GetParam();
    TestHttpServer server(c.Handler);
    OndrelMonitor monitor = Url(server.Url("/"));
    monitor.TimeoutSeconds = c.TimeoutSeconds;
    monitor.Keyword = "welcome";

    const auto started = std::chrono::steady_clock::now();
    const OndrelCheck check = Check(monitor);

    EXPECT_GE(Since(started), std::chrono::seconds(c.TimeoutSeconds));
    EXPECT_LT(Since(started), std::chrono::seconds(c.TimeoutSeconds) + 3s);
    EXPECT_FALSE(check.Up);
    EXPECT_FALSE(check.Failed());
    EXPECT_EQ(check.State, HealthState::Critical);
    EXPECT_EQ(check.Summary, c.Summary);
    EXPECT_EQ(check.Error, "Timed out.");
    EXPECT_FALSE(check.ResponseMs);
    EXPECT_FALSE(check.DaysLeft);
    EXPECT_FALSE(check.Details);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, OndrelProberTimeoutTest,
    ::testing::Values(TimeoutCase{"Silence", Silence, 1, "Did not answer within 1 second."},
                      TimeoutCase{"SilenceForTwo", Silence, 2, "Did not answer within 2 seconds."},
                      TimeoutCase{"StalledBody", StalledBody, 1, "Did not answer within 1 second."}),
    [](const ::testing::TestParamInfo<TimeoutCase>& param) { return std::string(param.param.Name); });

TEST_F(OndrelProberTest, HeadersThatComeSlowlyButInTimeAreAnAnswer) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.SleepAsync(400ms);
        co_await exchange.WriteAsync(Answer(200, "OK", "late"));
    });
    OndrelMonitor monitor = Url(server.Url("/"));
    monitor.TimeoutSeconds = 2;

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up) << check.Summary;
    ASSERT_TRUE(check.ResponseMs);
    EXPECT_GE(*check.ResponseMs, 400.0);
}

TEST_F(OndrelProberTest, TheCallersCancellationEndsTheCheckWithoutAResult) {
    TestHttpServer server(Silence);
    core::CancelSource caller;
    std::jthread canceller([&caller] {
        std::this_thread::sleep_for(200ms);
        caller.Cancel();
    });

    const auto started = std::chrono::steady_clock::now();
    try {
        (void)Check(Url(server.Url("/")), caller.Token());
        ADD_FAILURE() << "the check was not cancelled";
    } catch (const core::OperationCanceledException&) {
        EXPECT_TRUE(caller.IsCancellationRequested());
    }
    EXPECT_LT(Since(started), 5s);
}

TEST_F(OndrelProberTest, AHeartbeatMonitorSaysTheCollectorJudgesItsCalls) {
    const OndrelMonitor monitor{.Name = "Nightly",
                                .Kind = OndrelKind::Heartbeat,
                                .Address = "every 15 minutes",
                                .Schedule = HeartbeatSchedule{.Interval = 15min, .Clock = std::nullopt,
                                                              .Words = "every 15 minutes", .File = nullptr}};

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(check.State, HealthState::Ok);
    EXPECT_EQ(check.Summary, "Waits for a call every 15 minutes. The collector judges it from the calls it hears.");
    EXPECT_FALSE(check.Error);
    EXPECT_FALSE(check.ResponseMs);
}

TEST_F(OndrelProberTest, AHostMonitorSaysTheCollectorJudgesItsAgentsReports) {
    const OndrelCheck check = Check(OndrelMonitor{.Name = "Db host", .Kind = OndrelKind::Host, .Address = "db1"});

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(check.Summary,
              "Waits for its agent's report every minute. The collector judges it from the reports it hears.");
}

struct KindCase {
    OndrelMonitor Monitor;
    // The start of the summary that only the kind's own probe gives.
    std::string Summary;
};

// A monitor of the kind whose check ends at once without a server: each probe words the closed port
// or the value it refuses in its own way.
std::vector<KindCase> KindCases() {
    const std::uint16_t closed = testing::ClosedPort();
    const std::string port = std::to_string(closed);
    auto monitor = [closed](OndrelKind kind, std::string address) {
        return OndrelMonitor{.Name = "Target", .Kind = kind, .Address = std::move(address), .Port = closed};
    };
    OndrelMonitor ping = monitor(OndrelKind::Ping, "127.0.0.1");
    ping.Count = 0;
    OndrelMonitor mail = monitor(OndrelKind::Mail, "127.0.0.1");
    mail.Port = 70000;
    OndrelMonitor dns = monitor(OndrelKind::Dns, "probe.test");
    dns.Resolver = "127.0.0.1:" + port;
    // Nothing answers DNS on the closed port: every list goes unheard.
    OndrelMonitor blacklist = monitor(OndrelKind::Blacklist, "target.test");
    blacklist.Resolver = "127.0.0.1:" + port;
    std::vector<KindCase> cases{
        {monitor(OndrelKind::Url, "http://127.0.0.1:" + port + "/"), "Could not be reached. "},
        {monitor(OndrelKind::Certificate, "127.0.0.1"), "Could not connect to 127.0.0.1:" + port + ". "},
        {monitor(OndrelKind::Domain, "example.test"),
         "RDAP could not be reached, so the expiry of example.test could not be read. "},
        {ping, "The check could not be made. A ping monitor needs a count and a time limit of at least 1."},
        {monitor(OndrelKind::Port, "127.0.0.1"), "Could not connect to port " + port + ". "},
        {mail, "The check could not be made. The port 70000 is not a TCP port; give the mail monitor a port from 1 to 65535."},
        {dns, "probe.test A: the resolver 127.0.0.1:" + port + " did not answer. "},
        {blacklist, "No list answered: the resolver 127.0.0.1:" + port + " did not answer. "},
        {monitor(OndrelKind::Ftp, "127.0.0.1"), "Could not connect to 127.0.0.1:" + port + ". "},
        {monitor(OndrelKind::Snmp, "127.0.0.1"), "127.0.0.1:" + port + " refused, as nothing takes SNMP there."},
        {monitor(OndrelKind::Azure, "target.test"), "target.test is not a resource an azure monitor watches."},
        {monitor(OndrelKind::Aws, "target.test"), "target.test is not a resource an aws monitor watches."},
    };
    return cases;
}

TEST_F(OndrelProberTest, EachKindReachesItsOwnProbe) {
    const std::uint16_t rdap = testing::ClosedPort();
    OndrelProber prober(runtime_,
                        OndrelProberOptions{.Clock = {},
                                            .RdapBase = "http://127.0.0.1:" + std::to_string(rdap) + "/domain/",
                                            .Store = &store_,
                                            .ProjectFile = std::nullopt,
                                            .Service = std::nullopt,
                                            .CaFile = root_.CaFile()});
    for (const KindCase& c : KindCases()) {
        const OndrelCheck check = runtime_.RunSync(prober.CheckAsync(c.Monitor, {}));
        EXPECT_EQ(check.Summary.substr(0, c.Summary.size()), c.Summary)
            << OndrelProject::KindName(c.Monitor.Kind) << ": " << check.Summary;
    }
}

TEST_F(OndrelProberTest, APortOutsideTcpsRangeIsAFailedCheckBeforeAnythingIsSent) {
    for (const OndrelKind kind : {OndrelKind::Port, OndrelKind::Certificate, OndrelKind::Mail, OndrelKind::Ftp}) {
        for (const std::int32_t port : {0, -1, 65536}) {
            const OndrelCheck check =
                Check(OndrelMonitor{.Name = "Target", .Kind = kind, .Address = "127.0.0.1", .Port = port});
            const std::string reason = "The port " + std::to_string(port) + " is not a TCP port; give the " +
                                       OndrelProject::KindName(kind) + " monitor a port from 1 to 65535.";
            EXPECT_TRUE(check.Failed()) << check.Summary;
            EXPECT_EQ(check.Summary, "The check could not be made. " + reason);
        }
    }
}

// The domain probe shares the URL probe's client; a URL monitor that trusts its server's certificate
// anyway must not make that server trusted for RDAP look-ups, before, during or after its own check.
TEST_F(OndrelProberTest, AUrlMonitorsTrustInACertificateNeverReachesDomainLookUps) {
    const core::http::testing::TestCertificateAuthority stranger;
    TestHttpServer server(
        [](ServerExchange& exchange) -> awaitable<void> {
            co_await exchange.WriteAsync(Answer(200, "OK", R"({"events": []})"));
        },
        stranger.Issue({.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}}));
    OndrelProber prober(runtime_,
                        OndrelProberOptions{.Clock = {},
                                            .RdapBase = server.Url("/domain/"),
                                            .Store = &store_,
                                            .ProjectFile = std::nullopt,
                                            .Service = std::nullopt,
                                            .CaFile = root_.CaFile()});
    OndrelMonitor trusting = Url(server.Url("/"));
    trusting.TrustCertificate = true;
    const OndrelMonitor domain{.Name = "Domain", .Kind = OndrelKind::Domain, .Address = "example.test"};

    const OndrelCheck site = runtime_.RunSync(prober.CheckAsync(trusting, {}));
    const OndrelCheck lookUp = runtime_.RunSync(prober.CheckAsync(domain, {}));

    EXPECT_TRUE(site.Up) << site.Summary;
    EXPECT_TRUE(lookUp.Failed());
    EXPECT_TRUE(lookUp.Summary.starts_with("RDAP could not be reached, so the expiry of example.test could not be read."))
        << lookUp.Summary;
}

TEST_F(OndrelProberTest, AKindWithoutAProbeGivesAFailedCheckThatSaysSo) {
    // A kind number no probe is registered for, as a newer project file's kind read by an older program would be.
    const OndrelCheck check =
        Check(OndrelMonitor{.Name = "Later", .Kind = static_cast<OndrelKind>(250), .Address = "target.test"});

    EXPECT_TRUE(check.Failed());
    EXPECT_FALSE(check.Up);
    EXPECT_THAT(check.Summary, ::testing::StartsWith("The check could not be made. This version of Wrenhold cannot check "));
    EXPECT_THAT(check.Error.value_or(""), ::testing::EndsWith("monitors yet. Check this monitor with another tool, or update Wrenhold."));
}

TEST_F(OndrelProberTest, AnSnmpMonitorSignsInWithItsSavedCommunityOrTheProbersDefaultOne) {
    testing::FakeDevice device;
    device.Set("1.3.6.1.2.1.1.5.0", BerWriter::Text("edge-router"));
    const OndrelMonitor monitor{.Name = "Router", .Kind = OndrelKind::Snmp, .Address = "127.0.0.1",
                                .TimeoutSeconds = 4, .Port = device.Port()};

    // The device knows only "public", which is not the default community.
    const OndrelCheck unknown = Check(monitor);
    EXPECT_FALSE(unknown.Up);
    EXPECT_EQ(unknown.State, HealthState::Critical);
    EXPECT_EQ(unknown.Error, "No answer.");

    OndrelProber configured(runtime_, OndrelProberOptions{.Clock = {}, .Store = &store_, .ProjectFile = std::nullopt,
                                                          .Service = std::nullopt, .CaFile = root_.CaFile(),
                                                          .SnmpCommunity = "public"});
    const OndrelCheck byDefault = runtime_.RunSync(configured.CheckAsync(monitor, {}));
    EXPECT_TRUE(byDefault.Up) << byDefault.Summary;
    EXPECT_EQ(byDefault.State, HealthState::Ok);
    EXPECT_EQ(Detail(byDefault, "Signs in"), "v2c with the community public, as none is saved");

    SavePassword(monitor, "public");
    const OndrelCheck saved = Check(monitor);
    EXPECT_TRUE(saved.Up) << saved.Summary;
    EXPECT_TRUE(saved.Summary.starts_with("edge-router answered in ")) << saved.Summary;
    EXPECT_EQ(Detail(saved, "Signs in"), "v2c with the community saved");
    EXPECT_EQ(AllText(saved).find("public"), std::string::npos) << AllText(saved);
}

TEST_F(OndrelProberTest, AnSnmpMonitorWithAPortOrTimeLimitOutsideItsRangeIsAFailedCheck) {
    struct Case {
        std::int32_t Port;
        std::int32_t TimeoutSeconds;
        std::string Reason;
    };
    const Case cases[] = {
        {0, 30, "The port 0 is not a UDP port; give the snmp monitor a port from 1 to 65535, such as 161."},
        {70000, 30, "The port 70000 is not a UDP port; give the snmp monitor a port from 1 to 65535, such as 161."},
        {161, 0,
         "The time limit of 0 seconds leaves no time to ask the device; give the snmp monitor a timeoutSeconds of at "
         "least 1."},
    };
    for (const auto& c : cases) {
        const OndrelCheck check = Check(OndrelMonitor{.Name = "Switch", .Kind = OndrelKind::Snmp, .Address = "127.0.0.1",
                                                      .TimeoutSeconds = c.TimeoutSeconds, .Port = c.Port});
        EXPECT_TRUE(check.Failed()) << check.Summary;
        EXPECT_EQ(check.Summary, "The check could not be made. " + c.Reason);
    }
}

TEST_F(OndrelProberTest, AnErrorThatTheProbeDoesNotWordGivesAFailedCheckWithTheScrubbedReason) {
    const OndrelCheck check = Check(Url("ftp://bob:hunter2@files.test/"));

    EXPECT_TRUE(check.Failed());
    EXPECT_EQ(check.State, HealthState::Failed);
    EXPECT_EQ(check.Summary.rfind("The check could not be made. The address \"ftp://", 0), 0u) << check.Summary;
    EXPECT_NE(check.Summary.find("is not an absolute http or https address. Correct it in the project file."),
              std::string::npos);
    EXPECT_EQ(check.Summary.find("hunter2"), std::string::npos) << check.Summary;
    EXPECT_EQ("The check could not be made. " + check.Error.value_or(""), check.Summary);
}

TEST_F(OndrelProberTest, ABodyCutShortIsAFailedCheck) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort");
        exchange.CloseAfterwards();
    });
    OndrelMonitor monitor = Url(server.Url("/"));
    monitor.Keyword = "welcome";

    const OndrelCheck check = Check(monitor);

    EXPECT_TRUE(check.Failed());
    EXPECT_EQ(check.Summary.rfind("The check could not be made. ", 0), 0u) << check.Summary;
    ASSERT_TRUE(check.Error);
    EXPECT_EQ(check.Error->back(), '.');
    EXPECT_NE(check.Error->substr(check.Error->size() - 2), "..");
}

// Url monitors of `hosts` names of one server: each name is a server of its own to the pool. Some
// trust their certificate, and one address cannot be asked: neither needs a shared connection.
std::vector<OndrelMonitor> MonitorsOfHosts(const TestHttpServer& server, int hosts) {
    std::vector<OndrelMonitor> monitors;
    for (int host = 0; host < hosts; ++host) {
        const std::string name = fmt::format("h{}.localhost", host);
        monitors.push_back(OndrelMonitor{.Name = name, .Kind = OndrelKind::Url, .Address = server.Url("/", name)});
        monitors.push_back(OndrelMonitor{.Name = name + " again", .Kind = OndrelKind::Url, .Address = server.Url("/again", name)});
    }
    monitors.push_back(OndrelMonitor{.Name = "trusting", .Kind = OndrelKind::Url, .Address = server.Url("/", "t.localhost"), .TrustCertificate = true});
    monitors.push_back(OndrelMonitor{.Name = "broken", .Kind = OndrelKind::Url, .Address = "http://[::1"});
    return monitors;
}

TEST_F(OndrelProberTest, ASecondRoundOfChecksOverManyServersReusesEveryConnection) {
    // More servers than the pool keeps unless it is sized for them.
    constexpr int Hosts = 60;
    TestHttpServer server(core::http::testing::Answering(200, "OK", "hello"));
    const std::vector<OndrelMonitor> monitors = MonitorsOfHosts(server, Hosts);
    prober_.KeepConnectionsFor(monitors);

    for (int round = 0; round < 2; ++round) {
        for (const OndrelMonitor& monitor : monitors) {
            const OndrelCheck check = Check(monitor);
            EXPECT_EQ(check.Up, monitor.Name != "broken") << check.Summary;
        }
    }

    // One connection for each name and one for the trusting monitor's own client.
    EXPECT_EQ(server.Accepts(), Hosts + 1);
}

TEST(ProbeHttpClientsTest, KeepsAConnectionPerServerAndSomeToSpareWithinBounds) {
    EXPECT_EQ(ProbeHttpClients::KeptConnectionsFor(0), core::http::DefaultKeptConnections);
    EXPECT_EQ(ProbeHttpClients::KeptConnectionsFor(100), 116u);
    EXPECT_EQ(ProbeHttpClients::KeptConnectionsFor(64000), ProbeHttpClients::MostKeptConnections);
}

TEST_F(OndrelProberTest, ConcurrentChecksShareTheProberAndEachHasItsOwnTimeLimit) {
    TestHttpServer quick([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync(Answer(200, "OK", "fine"));
    });
    TestHttpServer silent(Silence);
    OndrelMonitor slow = Url(silent.Url("/"), "Slow");
    slow.TimeoutSeconds = 1;
    OndrelMonitor fast = Url(quick.Url("/"), "Fast");
    fast.TimeoutSeconds = 1;

    auto first = core::http::testing::Spawn(runtime_, prober_.CheckAsync(slow, {}));
    auto second = core::http::testing::Spawn(runtime_, prober_.CheckAsync(fast, {}));

    EXPECT_EQ(first.get().Error, "Timed out.");
    EXPECT_TRUE(second.get().Up);
}

struct ReasonCase {
    const char* Name;
    std::exception_ptr Error;
    const char* Reason;
};

// Test names show the case's name.
void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.Name; }

std::exception_ptr Nested(const std::string& outer, const std::string& inner) {
    try {
        try {
            throw std::runtime_error(inner);
        } catch (...) {
            std::throw_with_nested(std::runtime_error(outer));
        }
    } catch (...) {
        return std::current_exception();
    }
}

class UrlProbeReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(UrlProbeReasonTest, TakesTheInnermostMessageWithOneFullStop) {
    EXPECT_EQ(UrlProbe::Reason(GetParam().Error), GetParam().Reason);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UrlProbeReasonTest,
    ::testing::Values(
        ReasonCase{"NoFullStop", std::make_exception_ptr(std::runtime_error("Refused")), "Refused."},
        ReasonCase{"OneFullStop", std::make_exception_ptr(std::runtime_error("Refused.")), "Refused."},
        ReasonCase{"SeveralFullStops", std::make_exception_ptr(std::runtime_error("Refused...")), "Refused."},
        ReasonCase{"InnerOfAUserError",
                   std::make_exception_ptr(core::UserException(
                       "Outer words.", std::make_exception_ptr(core::UserException(
                                           "Middle.", std::make_exception_ptr(std::runtime_error("Inner M..")))))),
                   "Inner M."},
        ReasonCase{"NestedError", Nested("Outer", "The nested one"), "The nested one."},
        ReasonCase{"WithoutCause", std::make_exception_ptr(std::runtime_error("Name not found")), "Name not found."},
        ReasonCase{"SecretMasked",
                   std::make_exception_ptr(std::runtime_error("Could not open https://bob:hunter2@files.test/")),
                   "Could not open https://bob:***@files.test/."}),
    [](const ::testing::TestParamInfo<ReasonCase>& param) { return std::string(param.param.Name); });

TEST(UrlProbeReasonOfMessageTest, EndsTheMessageWithExactlyOneFullStopAndMasksSecrets) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Connection refused", "Connection refused."},
        {"Connection refused.", "Connection refused."},
        {"Connection refused...", "Connection refused."},
        {"v1.2 refused. ", "v1.2 refused. ."},
        {"", "."},
        {"Sign-in to https://probe:hunter2@host.test/ failed", "Sign-in to https://probe:***@host.test/ failed."},
    };
    for (const auto& [message, reason] : cases) {
        EXPECT_EQ(UrlProbe::Reason(message), reason) << message;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
