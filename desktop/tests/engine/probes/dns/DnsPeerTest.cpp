// The DNS resolver client and the DNS probe against a real DNS server, dnsmasq, started by the
// CTest fixture DnsPeer with the zone of desktop/tests/peers/dns-zones/probe.test.conf.
#include "core/runtime/Runtime.h"
#include "engine/probes/dns/DnsEndpoint.h"
#include "engine/probes/dns/DnsMessage.h"
#include "engine/probes/dns/DnsPeer.h"
#include "engine/probes/dns/DnsProbe.h"
#include "engine/probes/dns/DnsResolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

// The records as "TYPE data" or "TYPE data (priority)", in answer order.
std::vector<std::string> Texts(const SharedList<DnsRecord>& records) {
    std::vector<std::string> texts;
    for (const DnsRecord& record : records) {
        std::string text = DnsRecordTypeName(record.Type) + " " + record.Data;
        if (record.Priority > 0) text += " (" + std::to_string(record.Priority) + ")";
        texts.push_back(text);
    }
    return texts;
}

const std::string BigText = std::string(200, 'a') + std::string(200, 'b') + std::string(200, 'c') + std::string(200, 'd');

class DnsPeerResolverTest : public testing::DnsPeerTest {
protected:
    DnsLookup Ask(const std::string& name, DnsRecordType type) {
        return runtime_.RunSync(DnsResolver::QueryAsync(peer_.Resolver(), name, type, {}));
    }

    core::Runtime runtime_;
};

TEST_F(DnsPeerResolverTest, ReadsEachTypeOfRecord) {
    EXPECT_THAT(Texts(Ask("probe.test", DnsRecordType::A).Records), ElementsAre("A 192.0.2.10"));
    EXPECT_THAT(Texts(Ask("probe.test.", DnsRecordType::AAAA).Records), ElementsAre("AAAA 2001:db8::10"));
    EXPECT_THAT(Texts(Ask("PROBE.test", DnsRecordType::TXT).Records), ElementsAre("TXT v=spf1 ip4:192.0.2.0/24 -all"));
    EXPECT_THAT(Texts(Ask("probe.test", DnsRecordType::NS).Records),
                ::testing::UnorderedElementsAre("NS ns1.probe.test", "NS ns2.probe.test"));
    EXPECT_THAT(Texts(Ask("probe.test", DnsRecordType::MX).Records),
                ::testing::UnorderedElementsAre("MX mail.probe.test (20)", "MX backup.probe.test (10)",
                                                "MX alpha.probe.test (20)"));
    EXPECT_THAT(Texts(Ask("www.probe.test", DnsRecordType::A).Records),
                ElementsAre("CNAME probe.test", "A 192.0.2.10"));
}

TEST_F(DnsPeerResolverTest, AnsweredMissingNameIsNoSuchName) {
    const DnsLookup lookup = Ask("nope.probe.test", DnsRecordType::A);
    EXPECT_TRUE(lookup.Answered());
    EXPECT_TRUE(lookup.NoSuchName());
    EXPECT_TRUE(lookup.Records->empty());
}

TEST_F(DnsPeerResolverTest, ALargeRecordComesOverTcpAfterATruncatedUdpAnswer) {
    // Over UDP alone the answer is truncated ...
    const DnsEndpoint endpoint = DnsEndpoint::Parse(peer_.Resolver());
    const std::vector<std::uint8_t> query = DnsMessage::Query(DnsResolver::NewId(), "big.probe.test", 16);
    std::optional<std::string> unreadable;
    const DnsAnswer udp =
        runtime_.RunSync(DnsResolver::UdpAsync(endpoint.Host, endpoint.Port, query, unreadable, {}));
    EXPECT_TRUE(udp.Truncated);
    // ... and the question as a whole has the whole record.
    const DnsLookup lookup = Ask("big.probe.test", DnsRecordType::TXT);
    ASSERT_TRUE(lookup.Answered()) << *lookup.Problem;
    EXPECT_THAT(Texts(lookup.Records), ElementsAre("TXT " + BigText));
}

class DnsPeerProbeTest : public testing::DnsPeerTest {
protected:
    ProbeResult Check(std::string address, std::string type, std::optional<std::string> expected = std::nullopt) {
        OndrelMonitor monitor{.Name = "Names", .Kind = OndrelKind::Dns, .Address = std::move(address)};
        monitor.RecordType = std::move(type);
        monitor.Expected = std::move(expected);
        monitor.Resolver = peer_.Resolver();
        return runtime_.RunSync(probe_.CheckAsync(monitor, {}, {}));
    }

    static std::vector<std::string> DetailTexts(const ProbeResult& result) {
        std::vector<std::string> texts;
        for (const CheckDetail& detail : result.Details.value_or(SharedList<CheckDetail>{})) {
            texts.push_back(detail.Name.value_or("") + ": " + detail.Value.value_or(""));
        }
        return texts;
    }

    core::Runtime runtime_;
    DnsProbe probe_;
};

TEST_F(DnsPeerProbeTest, ListsMailServersByPreferenceThenByNameAndKeepsTheAnswerInTheDetails) {
    const ProbeResult result = Check("probe.test", "mx");
    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Degraded);
    EXPECT_THAT(result.Summary,
                StartsWith("probe.test MX: backup.probe.test, alpha.probe.test, mail.probe.test, in "));
    EXPECT_THAT(result.Summary, EndsWith(" ms."));
    EXPECT_THAT(DetailTexts(result),
                ::testing::UnorderedElementsAre("MX: mail.probe.test (20), TTL 0", "MX: backup.probe.test (10), TTL 0",
                                                "MX: alpha.probe.test (20), TTL 0"));
    ASSERT_TRUE(result.ResponseMs.has_value());
    EXPECT_GE(*result.ResponseMs, 0.0);
}

struct ExpectedCase {
    const char* Address;
    const char* Type;
    const char* Expected;
    bool Up;
};

// Test names show the question and the expected value.
void PrintTo(const ExpectedCase& c, std::ostream* out) {
    *out << c.Address << ' ' << c.Type << " expecting " << ::testing::PrintToString(c.Expected);
}

class DnsPeerProbeExpected : public DnsPeerProbeTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(DnsPeerProbeExpected, JudgesTheRecordsAgainstIt) {
    const ExpectedCase& c = GetParam();
    const ProbeResult result = Check(c.Address, c.Type, c.Expected);
    EXPECT_EQ(result.Up, c.Up) << result.Summary;
    if (!c.Up) {
        EXPECT_EQ(result.Error, std::string("Expected ") + c.Expected + ".");
        EXPECT_THAT(result.Summary, ::testing::HasSubstr(std::string(", not ") + c.Expected + ", in "));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, DnsPeerProbeExpected,
                         ::testing::Values(ExpectedCase{"probe.test", "A", "192.0.2.10.", true},
                                           ExpectedCase{"probe.test", "A", " 192.0.2.99 ", false},
                                           ExpectedCase{"probe.test", "AAAA", "2001:DB8::10", true},
                                           ExpectedCase{"www.probe.test", "CNAME", "PROBE.TEST", true},
                                           ExpectedCase{"probe.test", "MX", "MAIL.probe.test.", true},
                                           ExpectedCase{"probe.test", "NS", "ns3.probe.test", false},
                                           ExpectedCase{"probe.test", "TXT", "IP4:192.0.2.0", true},
                                           ExpectedCase{"probe.test", "TXT", "ip6:", false}));

TEST_F(DnsPeerProbeTest, AnAliasWithoutTheTypeShowsTheAlias) {
    const ProbeResult result = Check("alias.probe.test", "TXT");
    EXPECT_FALSE(result.Up);
    EXPECT_THAT(result.Summary, StartsWith("alias.probe.test has no TXT record, only CNAME mail.probe.test, in "));
    EXPECT_EQ(result.Error, "No TXT record.");
    EXPECT_THAT(DetailTexts(result), ElementsAre("CNAME: mail.probe.test, TTL 0"));
}

TEST_F(DnsPeerProbeTest, AnEmptyAnswerHasNoRecords) {
    const ProbeResult result = Check("mail.probe.test", "AAAA");
    EXPECT_FALSE(result.Up);
    EXPECT_THAT(result.Summary, StartsWith("mail.probe.test has no AAAA record, no records, in "));
    EXPECT_EQ(result.Error, "No AAAA record.");
}

TEST_F(DnsPeerProbeTest, TheResolversRefusalsAreProblems) {
    const ProbeResult missing = Check("nope.probe.test", "A");
    EXPECT_FALSE(missing.Up);
    EXPECT_FALSE(missing.Failed);
    EXPECT_EQ(missing.Summary, "nope.probe.test A: the name does not exist, says " + peer_.Resolver() + ".");
    EXPECT_EQ(missing.Error, "the name does not exist, says " + peer_.Resolver() + ".");
    EXPECT_FALSE(missing.Details.has_value());

    // The server answers only for its own zone.
    const ProbeResult elsewhere = Check("example.com", "A");
    EXPECT_EQ(elsewhere.Error, "the resolver refused the query, says " + peer_.Resolver() + ".");
}

}  // namespace
}  // namespace wrenhold::ondrel::test
