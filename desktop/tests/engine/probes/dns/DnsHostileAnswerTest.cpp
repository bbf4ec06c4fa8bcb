// A resolver that answers with one datagram as large as UDP carries, built to make the reader hold and
// word as much text as it can: a long run of labels that thousands of records point at. How long the
// readable one takes is measured by desktop/tests/bench/dns_hostile_answer_bench.
#include "core/runtime/Runtime.h"
#include "core/text/Text.h"
#include "engine/probes/CheckTextBounds.h"
#include "engine/probes/OndrelProber.h"
#include "engine/probes/dns/DnsMessage.h"
#include "engine/probes/dns/FakeDnsServer.h"
#include "engine/probes/dns/HostileDnsReply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

namespace wrenhold::ondrel::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;
using testing::DnsBytes;
using testing::FakeDnsServer;
using testing::HostileReply;
using std::chrono::steady_clock;

// The size of every text of the check, in bytes.
std::size_t TextSize(const OndrelCheck& check) {
    std::size_t size = check.Summary.size() + check.Error.value_or("").size();
    if (check.Details) {
        for (const CheckDetail& detail : *check.Details) {
            size += detail.Name.value_or("").size() + detail.Value.value_or("").size();
        }
    }
    return size;
}

// The most memory this process has held so far, in kilobytes.
long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class DnsHostileAnswerTest : public ::testing::Test {
protected:
    OndrelCheck Check(const FakeDnsServer& server) {
        OndrelMonitor monitor{.Name = "Names", .Kind = OndrelKind::Dns, .Address = "hostile.test"};
        monitor.RecordType = "NS";
        monitor.Resolver = server.Resolver();
        monitor.TimeoutSeconds = 2;
        return runtime_.RunSync(prober_.CheckAsync(monitor, {}));
    }

    core::Runtime runtime_;
    OndrelProber prober_{runtime_};
};

TEST_F(DnsHostileAnswerTest, ANameLongerThanDnsAllowsMakesTheAnswerUnreadableAndTheCheckSmall) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{HostileReply(query, 32'768)}; });
    const long peakBefore = PeakKilobytes();
    const auto started = steady_clock::now();
    const OndrelCheck check = Check(server);
    const auto took = steady_clock::now() - started;

    ASSERT_EQ(server.UdpQuestions().size(), 1u);
    const std::string problem = "the resolver " + server.Resolver() +
                                " gave an answer that could not be read. The resolver's answer has a name longer "
                                "than 255 bytes, which DNS does not allow.";
    EXPECT_FALSE(check.Up);
    EXPECT_FALSE(check.Failed());
    EXPECT_EQ(check.Summary, "hostile.test NS: " + problem);
    EXPECT_EQ(check.Error, problem);
    EXPECT_FALSE(check.Details.has_value());
    EXPECT_LT(TextSize(check), 1'000u);
    // The wait lasts the monitor's two seconds, in case a readable answer follows; the reading itself
    // takes next to nothing, and holds next to nothing.
    EXPECT_LT(took, std::chrono::milliseconds(3'500));
    EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024);
}

TEST_F(DnsHostileAnswerTest, ReadableButHugeAnswerIsKeptToTheMostRecordsAndTheChecksBounds) {
    // Names of 250 bytes, just within what DNS allows, in about 4,600 records.
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{HostileReply(query, 250)}; });
    const long peakBefore = PeakKilobytes();
    const OndrelCheck check = Check(server);

    EXPECT_TRUE(check.Up) << check.Summary.substr(0, 200);
    EXPECT_THAT(check.Summary, StartsWith("hostile.test NS: aaaa"));
    EXPECT_THAT(check.Summary, EndsWith("\u2026"));
    EXPECT_EQ(text::Utf16Length(check.Summary), CheckTextBounds::Summary);
    ASSERT_TRUE(check.Details.has_value());
    EXPECT_EQ(check.Details->size(), DnsMessage::MaxRecords);
    EXPECT_LT(TextSize(check), 64u * 1024);
    EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
