#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/OndrelProber.h"
#include "engine/probes/dns/DnsProbe.h"
#include "engine/probes/dns/DnsRecord.h"
#include "engine/probes/dns/FakeDnsServer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel::test {
namespace {

using ::testing::StartsWith;
using testing::DnsBytes;
using testing::FakeDnsServer;
using testing::FakeRecord;
using testing::ReplyTo;

class DnsProbeTest : public ::testing::Test {
protected:
    static OndrelMonitor Monitor(std::string address, std::string type, std::optional<std::string> resolver) {
        OndrelMonitor monitor{.Name = "Names", .Kind = OndrelKind::Dns, .Address = std::move(address)};
        monitor.RecordType = std::move(type);
        monitor.Resolver = std::move(resolver);
        return monitor;
    }

    ProbeResult Check(const OndrelMonitor& monitor) { return runtime_.RunSync(probe_.CheckAsync(monitor, {}, {})); }

    core::Runtime runtime_;
    DnsProbe probe_;
};

TEST_F(DnsProbeTest, AsksForAddressesWhenTheTypeIsNoneItKnows) {
    FakeDnsServer server([](const DnsBytes& query) {
        return std::vector<DnsBytes>{ReplyTo(query, {{.Type = 1, .Ttl = 60, .Data = {192, 0, 2, 1}}})};
    });
    for (const char* type : {"", "PTR"}) {
        const ProbeResult result = Check(Monitor("probe.test", type, server.Resolver()));
        EXPECT_TRUE(result.Up) << result.Summary;
        EXPECT_THAT(result.Summary, StartsWith("probe.test A: 192.0.2.1, in "));
    }
    for (const DnsBytes& query : server.UdpQuestions()) {
        EXPECT_EQ(query[query.size() - 3], 1) << "the question's type is A";
    }
}

// A name in the wire form of a record's data: each label behind its length, then a 0.
DnsBytes WireName(std::initializer_list<std::string_view> labels) {
    DnsBytes name;
    for (const std::string_view label : labels) {
        name.push_back(static_cast<std::uint8_t>(label.size()));
        name.insert(name.end(), label.begin(), label.end());
    }
    name.push_back(0);
    return name;
}

struct TruncatedCase {
    const char* Name;
    // What came over UDP, always with the TC flag set, and what the fake says over TCP.
    std::vector<FakeRecord> Udp;
    FakeDnsServer::TcpScript Tcp;
    bool Up;
    bool Degraded;
    std::size_t TcpQuestions;
    // The records listed in the summary, or the error with {} for the resolver's text.
    std::string Said;
};

// Test names show the case's name.
void PrintTo(const TruncatedCase& c, std::ostream* out) { *out << c.Name; }

class DnsProbeTruncated : public DnsProbeTest, public ::testing::WithParamInterface<TruncatedCase> {};

const FakeRecord Ns1{.Type = 2, .Ttl = 60, .Data = WireName({"ns1", "probe", "test"})};
const FakeRecord Ns2{.Type = 2, .Ttl = 60, .Data = WireName({"ns2", "probe", "test"})};
const FakeRecord Alias{.Type = 5, .Ttl = 60, .Data = WireName({"other", "test"})};

TEST_P(DnsProbeTruncated, IsAskedAgainOverTcpOnlyWithoutARecordOfTheType) {
    const TruncatedCase& c = GetParam();
    FakeDnsServer server(
        [&c](const DnsBytes& query) { return std::vector<DnsBytes>{ReplyTo(query, c.Udp, 0x8380)}; }, c.Tcp);
    const ProbeResult result = Check(Monitor("probe.test", "NS", server.Resolver()));
    EXPECT_EQ(result.Up, c.Up) << result.Summary;
    EXPECT_EQ(result.Degraded, c.Degraded);
    if (c.Up) {
        EXPECT_THAT(result.Summary, StartsWith("probe.test NS: " + c.Said + ", in "));
    } else {
        EXPECT_EQ(result.Error, fmt::format(fmt::runtime(c.Said), server.Resolver()));
    }
    EXPECT_EQ(server.TcpQuestions().size(), c.TcpQuestions);
    if (c.TcpQuestions == 1) {
        EXPECT_EQ(server.TcpQuestions().front(), server.UdpQuestions().front()) << "the same question, the same id";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DnsProbeTruncated,
    ::testing::Values(
        // The records received are used as they are, and the result is degraded.
        TruncatedCase{"WithRecordsOfTheType", {Ns1}, [](const DnsBytes& query) { return ReplyTo(query, {}); }, true,
                      true, 0, "ns1.probe.test"},
        // An NS list too long for one datagram: the TCP answer is the result.
        TruncatedCase{"WithNoRecords", {}, [](const DnsBytes& query) { return ReplyTo(query, {Ns1, Ns2}); }, true,
                      false, 1, "ns1.probe.test, ns2.probe.test"},
        TruncatedCase{"WithOnlyAnAlias", {Alias},
                      [](const DnsBytes& query) { return ReplyTo(query, {Alias, Ns2}); }, true, false, 1,
                      "ns2.probe.test"},
        TruncatedCase{"TcpSaysTheNameDoesNotExist", {},
                      [](const DnsBytes& query) { return ReplyTo(query, {}, 0x8183); }, false, false, 1,
                      "the name does not exist, says {}."},
        TruncatedCase{"TcpClosesWithoutAnAnswer", {}, nullptr, false, false, 1,
                      "the resolver {} gave an answer that could not be read. The resolver closed the connection "
                      "before its whole answer had arrived."}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

DnsBytes Exchange(std::uint16_t preference, std::string_view name) {
    // Sized once and filled in place: one allocation, and nothing g++ 12's bounds check misreads at -O3.
    DnsBytes data(name.size() + 4);
    data[0] = static_cast<std::uint8_t>(preference >> 8);
    data[1] = static_cast<std::uint8_t>(preference & 0xFF);
    data[2] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), data.begin() + 3);
    return data;
}

TEST_F(DnsProbeTest, ListsMailServersByPreferenceThenByNameIgnoringCase) {
    FakeDnsServer server([](const DnsBytes& query) {
        return std::vector<DnsBytes>{ReplyTo(query, {{.Type = 15, .Ttl = 60, .Data = Exchange(20, "mail")},
                                                     {.Type = 15, .Ttl = 60, .Data = Exchange(20, "Alpha")},
                                                     {.Type = 15, .Ttl = 60, .Data = Exchange(10, "zulu")},
                                                     {.Type = 15, .Ttl = 60, .Data = Exchange(20, "beta")}})};
    });
    const ProbeResult result = Check(Monitor("probe.test", "MX", server.Resolver()));
    EXPECT_THAT(result.Summary, StartsWith("probe.test MX: zulu, Alpha, beta, mail, in "));
    ASSERT_TRUE(result.Details.has_value());
    EXPECT_EQ(result.Details->Items(), (std::vector<CheckDetail>{{.Name = "MX", .Value = "mail (20), TTL 60"},
                                                                 {.Name = "MX", .Value = "Alpha (20), TTL 60"},
                                                                 {.Name = "MX", .Value = "zulu (10), TTL 60"},
                                                                 {.Name = "MX", .Value = "beta (20), TTL 60"}}));
}

struct CodeCase {
    std::uint16_t Code;
    const char* Words;
};

// Test names show the response code.
void PrintTo(const CodeCase& c, std::ostream* out) { *out << "response code " << c.Code; }

class DnsProbeResponseCode : public DnsProbeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(DnsProbeResponseCode, IsAProblemInWords) {
    FakeDnsServer server([code = GetParam().Code](const DnsBytes& query) {
        return std::vector<DnsBytes>{ReplyTo(query, {}, static_cast<std::uint16_t>(0x8180 | code))};
    });
    const ProbeResult result = Check(Monitor("probe.test", "MX", server.Resolver()));
    const std::string problem = std::string(GetParam().Words) + ", says " + server.Resolver() + ".";
    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Summary, "probe.test MX: " + problem);
    EXPECT_EQ(result.Error, problem);
    EXPECT_FALSE(result.Details.has_value());
    EXPECT_TRUE(result.ResponseMs.has_value());
}

INSTANTIATE_TEST_SUITE_P(Codes, DnsProbeResponseCode,
                         ::testing::Values(CodeCase{1, "the resolver could not read the query"},
                                           CodeCase{2, "the resolver failed"}, CodeCase{3, "the name does not exist"},
                                           CodeCase{4, "the resolver does not support the query"},
                                           CodeCase{5, "the resolver refused the query"},
                                           CodeCase{9, "response code 9"}));

TEST_F(DnsProbeTest, AResolverThatCanNotBeReachedIsAProblem) {
    const std::string resolver = "127.0.0.1:" + std::to_string(testing::ClosedUdpPort());
    const ProbeResult result = Check(Monitor("probe.test", "A", resolver));
    const std::string problem = "the resolver " + resolver + " did not answer. Connection refused.";
    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Summary, "probe.test A: " + problem);
    EXPECT_EQ(result.Error, problem);
}

TEST_F(DnsProbeTest, ASilentResolverEndsWithTheMonitorsTimeNotTheClientsLimit) {
    FakeDnsServer server([](const DnsBytes&) { return std::vector<DnsBytes>{}; });
    OndrelMonitor monitor = Monitor("probe.test", "A", server.Resolver());
    monitor.TimeoutSeconds = 5;
    OndrelProber prober(runtime_);
    const auto started = std::chrono::steady_clock::now();
    const OndrelCheck check = runtime_.RunSync(prober.CheckAsync(monitor, {}));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(check.Error, "Timed out.");
    EXPECT_GE(took, std::chrono::milliseconds(4900));
    EXPECT_LT(took, std::chrono::milliseconds(6500));
}

// Right id and question, but an answer record whose name points at itself.
DnsBytes UnreadableReply(const DnsBytes& query) {
    DnsBytes reply = ReplyTo(query, {{.Type = 1, .Ttl = 1, .Data = {203, 0, 113, 1}}});
    const std::size_t record = 12 + 12 + 4;
    reply[record] = 0xC0;
    reply[record + 1] = static_cast<std::uint8_t>(record);
    return reply;
}

TEST_F(DnsProbeTest, AResolverThatSentOnlyUnreadableAnswersGaveAnAnswerThatCouldNotBeRead) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{UnreadableReply(query)}; });
    OndrelMonitor monitor = Monitor("probe.test", "A", server.Resolver());
    monitor.TimeoutSeconds = 1;
    OndrelProber prober(runtime_);
    const OndrelCheck check = runtime_.RunSync(prober.CheckAsync(monitor, {}));
    const std::string problem = "the resolver " + server.Resolver() +
                                " gave an answer that could not be read. The resolver's answer has a name that can "
                                "not be read.";
    EXPECT_FALSE(check.Up);
    EXPECT_FALSE(check.Failed());
    EXPECT_EQ(check.Summary, "probe.test A: " + problem);
    EXPECT_EQ(check.Error, problem);
}

TEST_F(DnsProbeTest, TheCallersCancellationAfterAnUnreadableAnswerMakesNoCheck) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{UnreadableReply(query)}; });
    OndrelMonitor monitor = Monitor("probe.test", "A", server.Resolver());
    monitor.TimeoutSeconds = 30;
    OndrelProber prober(runtime_);
    core::CancelSource caller;
    caller.CancelAfter(std::chrono::milliseconds(300));
    EXPECT_THROW((void)runtime_.RunSync(prober.CheckAsync(monitor, caller.Token())), core::OperationCanceledException);
    EXPECT_EQ(server.UdpQuestions().size(), 1u);
}

TEST_F(DnsProbeTest, ANameThatCanNotBeWrittenIsACheckThatCouldNotBeMade) {
    FakeDnsServer server([](const DnsBytes&) { return std::vector<DnsBytes>{}; });
    OndrelProber prober(runtime_);
    const OndrelCheck check =
        runtime_.RunSync(prober.CheckAsync(Monitor("snow\xe2\x98\x83.test", "A", server.Resolver()), {}));
    EXPECT_TRUE(check.Failed());
    EXPECT_THAT(check.Summary, StartsWith("The check could not be made. The name snow\xe2\x98\x83.test can not be "
                                          "written as a DNS name: "));
    EXPECT_TRUE(server.UdpQuestions().empty());
}

struct SystemCase {
    const char* Address;
    const char* Type;
    bool Up;
    const char* Summary;
};

// Test names show the question.
void PrintTo(const SystemCase& c, std::ostream* out) { *out << c.Address << ' ' << c.Type; }

class DnsProbeSystem : public DnsProbeTest, public ::testing::WithParamInterface<SystemCase> {};

// This computer's resolver, only with names it answers from /etc/hosts or by itself.
TEST_P(DnsProbeSystem, AsksThisComputersResolver) {
    const ProbeResult result = Check(Monitor(GetParam().Address, GetParam().Type, std::nullopt));
    EXPECT_EQ(result.Up, GetParam().Up);
    EXPECT_THAT(result.Summary, StartsWith(GetParam().Summary));
    if (result.Up) {
        ASSERT_TRUE(result.Details.has_value());
        EXPECT_THAT((*result.Details)[0].Value.value_or(""), ::testing::EndsWith(", TTL 0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, DnsProbeSystem,
    ::testing::Values(SystemCase{"localhost", "A", true, "localhost A: 127.0.0.1, in "},
                      SystemCase{"127.0.0.1", "TXT", true, "127.0.0.1 TXT: 127.0.0.1, in "},
                      SystemCase{"::1", "AAAA", true, "::1 AAAA: ::1, in "},
                      SystemCase{"127.0.0.1", "AAAA", false, "127.0.0.1 has no AAAA record, no records, in "},
                      SystemCase{"::1", "A", false, "::1 has no A record, no records, in "}));

TEST_F(DnsProbeTest, ANameThisComputerCanNotFindDoesNotExist) {
    // A label over 63 characters is refused by the system's resolver itself, before any question is sent.
    const std::string name = std::string(64, 'a') + ".test";
    const ProbeResult result = Check(Monitor(name, "A", std::nullopt));
    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Summary, name + " A: the name does not exist.");
    EXPECT_EQ(result.Error, "the name does not exist.");
}

struct MatchCase {
    DnsRecordType Type;
    const char* Data;
    const char* Expected;
    bool Matches;
};

// Test names show the record and the expected value.
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << DnsRecordTypeName(c.Type) << ' ' << ::testing::PrintToString(c.Data) << " expecting "
         << ::testing::PrintToString(c.Expected);
}

class DnsProbeMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DnsProbeMatches, ComparesIgnoringCaseAndFinalDots) {
    const DnsRecord record{.Name = "probe.test", .Type = GetParam().Type, .Ttl = 1, .Data = GetParam().Data};
    EXPECT_EQ(DnsProbe::Matches(record, GetParam().Expected), GetParam().Matches);
}

INSTANTIATE_TEST_SUITE_P(Records, DnsProbeMatches,
                         ::testing::Values(MatchCase{DnsRecordType::A, "192.0.2.1", " 192.0.2.1. ", true},
                                           MatchCase{DnsRecordType::A, "192.0.2.1", "192.0.2.10", false},
                                           MatchCase{DnsRecordType::CNAME, "Mail.Example.", "mail.example", true},
                                           MatchCase{DnsRecordType::MX, "mail.example", "MAIL.EXAMPLE..", true},
                                           MatchCase{DnsRecordType::MX, "mail.example", "mail", false},
                                           MatchCase{DnsRecordType::TXT, "v=spf1 -all", "SPF1", true},
                                           MatchCase{DnsRecordType::TXT, "v=spf1 -all", "spf2", false},
                                           MatchCase{DnsRecordType::TXT, "ends in a dot.", "dot.", true}));

}  // namespace
}  // namespace wrenhold::ondrel::test
