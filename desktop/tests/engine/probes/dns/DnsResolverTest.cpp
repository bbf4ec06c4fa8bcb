#include <gtest/gtest.h>

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/dns/DnsResolver.h"
#include "engine/probes/dns/FakeDnsServer.h"
#include "engine/project/OndrelException.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel::test {
namespace {

using testing::DnsBytes;
using testing::FakeDnsServer;
using testing::FakeRecord;
using testing::ReplyTo;
using testing::WithId;
using std::chrono::steady_clock;

const FakeRecord Address{.Type = 1, .Ttl = 300, .Data = {192, 0, 2, 1}};

class DnsResolverTest : public ::testing::Test {
protected:
    DnsLookup Ask(const std::string& resolver, const std::string& name = "probe.test",
                  DnsRecordType type = DnsRecordType::A, core::CancelToken cancel = {}) {
        return runtime_.RunSync(DnsResolver::QueryAsync(resolver, name, type, cancel));
    }

    static const DnsRecord& Only(const DnsLookup& lookup) {
        EXPECT_EQ(lookup.Records->size(), 1u);
        return lookup.Records->front();
    }

    core::Runtime runtime_;
};

TEST_F(DnsResolverTest, TakesTheAnswerToItsQuestion) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{ReplyTo(query, {Address})}; });
    const DnsLookup lookup = Ask(server.Resolver());
    EXPECT_TRUE(lookup.Answered());
    EXPECT_EQ(lookup.ResponseCode, 0);
    EXPECT_EQ(Only(lookup), (DnsRecord{.Name = "probe.test", .Type = DnsRecordType::A, .Ttl = 300, .Data = "192.0.2.1"}));
    // One datagram, with an id other than 0 and 65535, and no TCP.
    const std::vector<DnsBytes> questions = server.UdpQuestions();
    ASSERT_EQ(questions.size(), 1u);
    const DnsBytes& query = questions.front();
    const int id = query[0] << 8 | query[1];
    EXPECT_NE(id, 0);
    EXPECT_NE(id, 0xFFFF);
    EXPECT_TRUE(server.TcpQuestions().empty());
}

// A datagram that is not the answer to the question is dropped, and the answer that follows it taken.
struct StrayCase {
    const char* Name;
    std::function<DnsBytes(const DnsBytes& query)> Stray;
};

// Test names show the case's name.
void PrintTo(const StrayCase& c, std::ostream* out) { *out << c.Name; }

class DnsResolverStray : public DnsResolverTest, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(DnsResolverStray, DropsItAndTakesTheAnswer) {
    FakeDnsServer server([stray = GetParam().Stray](const DnsBytes& query) {
        return std::vector<DnsBytes>{stray(query), ReplyTo(query, {Address})};
    });
    const DnsLookup lookup = Ask(server.Resolver());
    EXPECT_TRUE(lookup.Answered()) << *lookup.Problem;
    EXPECT_EQ(Only(lookup).Data, "192.0.2.1");
}

DnsBytes OtherId(const DnsBytes& query) {
    return WithId(ReplyTo(query, {{.Type = 1, .Ttl = 1, .Data = {203, 0, 113, 1}}}),
                  static_cast<std::uint16_t>((query[0] << 8 | query[1]) ^ 0x0101));
}

DnsBytes OtherName(const DnsBytes& query) {
    DnsBytes reply = ReplyTo(query, {{.Type = 1, .Ttl = 1, .Data = {203, 0, 113, 1}}});
    reply[13] = 'q';  // "qrobe.test"
    return reply;
}

DnsBytes OtherType(const DnsBytes& query) {
    DnsBytes reply = ReplyTo(query, {{.Type = 1, .Ttl = 1, .Data = {203, 0, 113, 1}}});
    reply[12 + 12 + 1] = 28;  // the question's type, after the 12-byte name, is AAAA
    return reply;
}

DnsBytes NotAResponse(const DnsBytes& query) {
    return ReplyTo(query, {{.Type = 1, .Ttl = 1, .Data = {203, 0, 113, 1}}}, 0x0180);
}

DnsBytes Garbage(const DnsBytes&) { return {0xDE, 0xAD, 0xBE, 0xEF, 0x00}; }

// Right id and question, but an answer record whose name points at itself.
DnsBytes Unreadable(const DnsBytes& query) {
    DnsBytes reply = ReplyTo(query, {{.Type = 1, .Ttl = 1, .Data = {203, 0, 113, 1}}});
    const std::size_t record = 12 + 12 + 4;
    reply[record] = 0xC0;
    reply[record + 1] = static_cast<std::uint8_t>(record);
    return reply;
}

INSTANTIATE_TEST_SUITE_P(Strays, DnsResolverStray,
                         ::testing::Values(StrayCase{"OtherId", OtherId}, StrayCase{"OtherName", OtherName},
                                           StrayCase{"OtherType", OtherType},
                                           StrayCase{"NotAResponse", NotAResponse},
                                           StrayCase{"Garbage", Garbage}, StrayCase{"Unreadable", Unreadable}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(DnsResolverTest, TakesTheQuestionsNameInAnyCase) {
    FakeDnsServer server([](const DnsBytes& query) {
        DnsBytes reply = ReplyTo(query, {Address});
        reply[13] = 'P';
        return std::vector<DnsBytes>{reply};
    });
    EXPECT_EQ(Only(Ask(server.Resolver())).Data, "192.0.2.1");
}

TEST_F(DnsResolverTest, ARepliedMissingNameIsAnAnswer) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{ReplyTo(query, {}, 0x8183)}; });
    const DnsLookup lookup = Ask(server.Resolver());
    EXPECT_TRUE(lookup.Answered());
    EXPECT_TRUE(lookup.NoSuchName());
    EXPECT_TRUE(lookup.Records->empty());
}

TEST_F(DnsResolverTest, ASilentResolverRunsOutOfTimeInItsLimit) {
    FakeDnsServer server([](const DnsBytes&) { return std::vector<DnsBytes>{}; });
    const auto started = steady_clock::now();
    const DnsLookup lookup = Ask(server.Resolver());
    const auto took = steady_clock::now() - started;
    EXPECT_EQ(lookup.Problem, "the resolver " + server.Resolver() + " did not answer within 3 seconds.");
    EXPECT_EQ(lookup.ResponseCode, 0);
    EXPECT_TRUE(lookup.Records->empty());
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(4500));
}

TEST_F(DnsResolverTest, OnlyWrongAnswersAreNoAnswer) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{OtherId(query), Garbage(query)}; });
    EXPECT_EQ(Ask(server.Resolver()).Problem,
              "the resolver " + server.Resolver() + " did not answer within 3 seconds.");
}

// Answers with the right id and question that can not be read are dropped as well, since anyone can
// send them; but when the time is up and they were all the resolver sent, it did answer.
TEST_F(DnsResolverTest, OnlyUnreadableAnswersAreAnAnswerThatCouldNotBeRead) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{OtherId(query), Unreadable(query)}; });
    const auto started = steady_clock::now();
    const DnsLookup lookup = Ask(server.Resolver());
    const auto took = steady_clock::now() - started;
    EXPECT_EQ(lookup.Problem, "the resolver " + server.Resolver() +
                                  " gave an answer that could not be read. The resolver's answer has a name that can "
                                  "not be read.");
    EXPECT_TRUE(lookup.Records->empty());
    EXPECT_GE(took, std::chrono::milliseconds(2900)) << "a readable answer could still have come";
    EXPECT_LT(took, std::chrono::milliseconds(4500));
}

TEST_F(DnsResolverTest, TheCallersCancellationIsNoProblem) {
    FakeDnsServer server([](const DnsBytes&) { return std::vector<DnsBytes>{}; });
    core::CancelSource caller;
    caller.CancelAfter(std::chrono::milliseconds(200));
    const auto started = steady_clock::now();
    EXPECT_THROW((void)Ask(server.Resolver(), "probe.test", DnsRecordType::A, caller.Token()),
                 core::OperationCanceledException);
    EXPECT_LT(steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(DnsResolverTest, AClosedPortIsASocketProblem) {
    const std::string resolver = "127.0.0.1:" + std::to_string(testing::ClosedUdpPort());
    EXPECT_EQ(Ask(resolver).Problem, "the resolver " + resolver + " did not answer. Connection refused.");
}

TEST_F(DnsResolverTest, ANameThatCanNotBeWrittenFailsTheCall) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{ReplyTo(query, {Address})}; });
    EXPECT_THROW((void)Ask(server.Resolver(), std::string(64, 'a') + ".test"), OndrelException);
    EXPECT_TRUE(server.UdpQuestions().empty());
}

TEST_F(DnsResolverTest, ATruncatedAnswerIsAskedAgainOverTcp) {
    FakeDnsServer server(
        [](const DnsBytes& query) { return std::vector<DnsBytes>{ReplyTo(query, {Address}, 0x8380)}; },
        // Truncated again, which is used as it is.
        [](const DnsBytes& query) {
            return ReplyTo(query, {Address, {.Type = 1, .Ttl = 60, .Data = {192, 0, 2, 2}}}, 0x8380);
        });
    const DnsLookup lookup = Ask(server.Resolver());
    ASSERT_TRUE(lookup.Answered()) << *lookup.Problem;
    ASSERT_EQ(lookup.Records->size(), 2u);
    EXPECT_EQ(lookup.Records->back().Data, "192.0.2.2");
    ASSERT_EQ(server.TcpQuestions().size(), 1u);
    EXPECT_EQ(server.TcpQuestions().front(), server.UdpQuestions().front());
}

struct TcpFailure {
    const char* Name;
    std::function<DnsBytes(const DnsBytes& query)> Tcp;
    const char* Words;
};

// Test names show the case's name.
void PrintTo(const TcpFailure& c, std::ostream* out) { *out << c.Name; }

class DnsResolverTcpFailure : public DnsResolverTest, public ::testing::WithParamInterface<TcpFailure> {};

TEST_P(DnsResolverTcpFailure, IsAnAnswerThatCouldNotBeRead) {
    FakeDnsServer server([](const DnsBytes& query) { return std::vector<DnsBytes>{ReplyTo(query, {}, 0x8380)}; },
                         GetParam().Tcp);
    EXPECT_EQ(Ask(server.Resolver()).Problem,
              "the resolver " + server.Resolver() + " gave an answer that could not be read. " + GetParam().Words);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DnsResolverTcpFailure,
    ::testing::Values(TcpFailure{"OtherId", OtherId, "The answer over TCP was for another query."},
                      TcpFailure{"TooShort", Garbage, "The resolver's answer was too short to be a DNS message."},
                      TcpFailure{"Closed", nullptr,
                                 "The resolver closed the connection before its whole answer had arrived."}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace
}  // namespace wrenhold::ondrel::test
