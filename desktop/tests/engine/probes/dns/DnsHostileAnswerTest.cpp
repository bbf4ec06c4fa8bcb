// A resolver that answers with one datagram as large as UDP carries, built to make the reader hold and
// word as much text as it can: a long run of labels that thousands of records point at.
#include "core/runtime/Runtime.h"
#include "core/text/Text.h"
#include "engine/probes/CheckTextBounds.h"
#include "engine/probes/OndrelProber.h"
#include "engine/probes/dns/DnsMessage.h"
#include "engine/probes/dns/FakeDnsServer.h"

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
using std::chrono::steady_clock;

// The most a UDP datagram over IPv4 can carry.
constexpr std::size_t LargestDatagram = 65'507;

void Put16(DnsBytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// A reply to `query` whose first answer record is owned by a run of labels taking `runOctets` bytes
// (labels of 63 'a's, a shorter last one, the final zero), followed by as many NS records as fit in
// one datagram, each owned by the question's name and naming the run.
DnsBytes HostileReply(const DnsBytes& query, std::size_t runOctets) {
    std::size_t questionEnd = 12;
    while (query.at(questionEnd) != 0) questionEnd += query.at(questionEnd) + 1u;
    questionEnd += 1 + 4;
    DnsBytes reply(query.begin(), query.begin() + static_cast<std::ptrdiff_t>(questionEnd));
    reply.at(2) = 0x81;
    reply.at(3) = 0x80;

    const std::size_t run = reply.size();
    for (std::size_t left = runOctets - 1; left > 0;) {
        const std::size_t length = std::min<std::size_t>(63, left - 1);
        reply.push_back(static_cast<std::uint8_t>(length));
        reply.insert(reply.end(), length, 'a');
        left -= length + 1;
    }
    reply.push_back(0);
    // The run's own record: a TXT record with no data.
    Put16(reply, 16);
    Put16(reply, 1);
    Put16(reply, 0);
    Put16(reply, 300);
    Put16(reply, 0);

    std::size_t answers = 1;
    constexpr std::size_t NsRecord = 2 + 10 + 2;
    while (reply.size() + NsRecord <= LargestDatagram && answers < 0xFFFF) {
        Put16(reply, 0xC00C);  // the question's name
        Put16(reply, 2);
        Put16(reply, 1);
        Put16(reply, 0);
        Put16(reply, 300);
        Put16(reply, 2);
        Put16(reply, 0xC000 | run);
        ++answers;
    }
    reply.at(6) = static_cast<std::uint8_t>(answers >> 8);
    reply.at(7) = static_cast<std::uint8_t>(answers & 0xFF);
    return reply;
}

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
    const auto started = steady_clock::now();
    const OndrelCheck check = Check(server);
    const auto took = steady_clock::now() - started;

    EXPECT_TRUE(check.Up) << check.Summary.substr(0, 200);
    EXPECT_THAT(check.Summary, StartsWith("hostile.test NS: aaaa"));
    EXPECT_THAT(check.Summary, EndsWith("\u2026"));
    EXPECT_EQ(text::Utf16Length(check.Summary), CheckTextBounds::Summary);
    ASSERT_TRUE(check.Details.has_value());
    EXPECT_EQ(check.Details->size(), DnsMessage::MaxRecords);
    EXPECT_LT(TextSize(check), 64u * 1024);
    EXPECT_LT(took, std::chrono::milliseconds(1'500));
    EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
