// The client's rules against a scripted agent on loopback: attempts and time limits, answers that
// do not match or can not be read, refusals, walks, and the v3 checks a real agent keeps to.
#include "engine/probes/snmp/SnmpClient.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/snmp/FakeAgent.h"
#include "engine/probes/snmp/HealthText.h"
#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/probes/snmp/SnmpTimeoutException.h"
#include "engine/probes/snmp/SnmpV3Message.h"
#include "engine/project/OndrelException.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using testing::FakeAgent;
using testing::Hex;
using testing::RefusalOf;
using Datagram = FakeAgent::Datagram;
using std::chrono::milliseconds;

const std::vector<std::uint8_t> EngineId = Hex("80 00 1F 88 04 77 72 65 6E");
constexpr auto UnknownUser = "1.3.6.1.6.3.15.1.1.3.0";
constexpr auto NotInTimeWindow = "1.3.6.1.6.3.15.1.1.2.0";
constexpr auto NotSigned = "The device's answer is not signed with the user's key, so it is not trusted.";

BerBytes Seq(const std::vector<BerBytes>& parts) {
    return BerWriter::Constructed(0x30, parts);
}

BerBytes Binding(std::string_view oid, const BerBytes& value) {
    return Seq({BerWriter::ObjectId(oid), value});
}

BerBytes Pdu(std::uint8_t type, std::int32_t id, const std::vector<BerBytes>& bindings, std::int32_t status = 0,
             std::int32_t index = 0) {
    return BerWriter::Constructed(
        type, std::vector<BerBytes>{BerWriter::Integer(id), BerWriter::Integer(status), BerWriter::Integer(index), Seq(bindings)});
}

Datagram V2cAnswer(std::int32_t id, const std::vector<BerBytes>& bindings, std::int32_t status = 0,
                   std::int32_t index = 0) {
    return SnmpMessage::Community("public", Pdu(SnmpPduType::Response, id, bindings, status, index));
}

SnmpCredentials V2c() {
    return SnmpCredentials{.V3 = false, .Community = "public", .User = "", .Auth = SnmpAuth::None,
                           .AuthPassword = std::nullopt, .Privacy = SnmpPrivacy::None, .PrivacyPassword = std::nullopt};
}

SnmpCredentials V3(SnmpAuth auth, SnmpPrivacy privacy) {
    return SnmpCredentials{.V3 = true, .Community = "", .User = "monitor", .Auth = auth,
                           .AuthPassword = "authpass123", .Privacy = privacy, .PrivacyPassword = "privpass123"};
}

class SnmpClientTest : public ::testing::Test {
protected:
    template <typename Work>
    auto Run(Work work) {
        return runtime_.RunSync(std::move(work));
    }

    static SnmpClient Client(const FakeAgent& agent, SnmpCredentials credentials = V2c(), milliseconds timeout = milliseconds(2000),
                             std::int32_t attempts = 1) {
        return SnmpClient("127.0.0.1", agent.Port(), std::move(credentials), timeout, attempts);
    }

    core::Runtime runtime_;
};

TEST(HealthTextTest, TheWholeWaitIsWordedInWholeSecondsHalfToEven) {
    struct Case {
        milliseconds Timeout;
        std::int32_t Attempts;
        const char* Words;
    };
    const Case cases[] = {
        {milliseconds(1250), 2, "2 seconds"}, {milliseconds(2500), 2, "5 seconds"}, {milliseconds(1000), 1, "1 second"},
        {milliseconds(5000), 3, "15 seconds"}, {milliseconds(300), 1, "0 seconds"}, {milliseconds(1500), 1, "2 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HealthText::Seconds(c.Timeout, c.Attempts), c.Words) << c.Timeout.count() << " x " << c.Attempts;
    }
}

TEST_F(SnmpClientTest, ASilentDeviceGetsEachAttemptWithTheSameDatagram) {
    struct Case {
        std::int32_t Attempts;
        std::size_t Sent;
    };
    const Case cases[] = {{0, 1}, {-3, 1}, {3, 3}};
    for (const auto& c : cases) {
        FakeAgent agent([](const Datagram&) { return std::vector<Datagram>{}; });
        auto client = Client(agent, V2c(), milliseconds(150), c.Attempts);
        const auto message = [&] {
            try {
                (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {}));
            } catch (const SnmpTimeoutException& e) {
                return std::string(e.what());
            }
            return std::string("(answered)");
        }();
        EXPECT_EQ(message, "127.0.0.1:" + std::to_string(agent.Port()) + " did not answer SNMP within " +
                               HealthText::Seconds(milliseconds(150), static_cast<std::int32_t>(c.Sent)) +
                               ". Over v2c a device ignores a community it does not know, so check the community too.")
            << c.Attempts;
        const auto requests = agent.Requests();
        ASSERT_EQ(requests.size(), c.Sent) << c.Attempts;
        EXPECT_TRUE(std::ranges::all_of(requests, [&](const Datagram& d) { return d == requests.front(); }));
    }
}

TEST_F(SnmpClientTest, TheCallersCancellationEndsTheWaitAtOnceAndIsNotATimeout) {
    FakeAgent agent([](const Datagram&) { return std::vector<Datagram>{}; });
    auto client = Client(agent, V2c(), milliseconds(5000), 3);
    core::CancelSource cancel;
    cancel.CancelAfter(milliseconds(100));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW((void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, cancel.Token())), core::OperationCanceledException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));
    EXPECT_EQ(agent.Requests().size(), 1U);
}

TEST_F(SnmpClientTest, AnAnswerToAnotherRequestIsPassedOver) {
    FakeAgent agent([](const Datagram& request) {
        const auto id = SnmpMessage::ReadCommunity(request).RequestId;
        return std::vector<Datagram>{V2cAnswer(id + 1, {Binding("1.3.6.1.2.1.1.5.0", BerWriter::Text("other"))}),
                                     V2cAnswer(id, {Binding("1.3.6.1.2.1.1.5.0", BerWriter::Text("mine"))})};
    });
    auto client = Client(agent);
    const auto bindings = Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {}));
    ASSERT_EQ(bindings.size(), 1U);
    EXPECT_EQ(bindings[0].Value.Words(), "mine");
    EXPECT_EQ(agent.Requests().size(), 1U);
}

TEST_F(SnmpClientTest, AMalformedAnswerEndsTheRequestAtOnce) {
    FakeAgent agent([](const Datagram& request) {
        const auto id = SnmpMessage::ReadCommunity(request).RequestId;
        return std::vector<Datagram>{Hex("30 03 02 01 01"), V2cAnswer(id, {})};
    });
    auto client = Client(agent, V2c(), milliseconds(2000), 3);
    EXPECT_EQ(RefusalOf([&] { (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {})); }),
              "The device's answer has a message with too few parts.");
    EXPECT_EQ(agent.Requests().size(), 1U);
}

TEST_F(SnmpClientTest, APortWhereNothingListensIsRefused) {
    std::uint16_t port = 0;
    {
        boost::asio::io_context io;
        boost::asio::ip::udp::socket closed(io, {boost::asio::ip::address_v4::loopback(), 0});
        port = closed.local_endpoint().port();
    }
    SnmpClient client("127.0.0.1", port, V2c(), milliseconds(2000), 3);
    try {
        (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {}));
        FAIL() << "a closed port answered";
    } catch (const SnmpTimeoutException& e) {
        EXPECT_EQ(std::string(e.what()), "127.0.0.1:" + std::to_string(port) + " refused, as nothing takes SNMP there.");
    }
}

TEST_F(SnmpClientTest, AnErrorStatusNamesTheOidAtItsIndexWhenThereIsOne) {
    struct Case {
        std::int32_t Index;
        const char* Message;
    };
    const Case cases[] = {
        {2, "The device refused the request: it has no such name, at 1.3.6.1.2.1.1.2.0."},
        {1, "The device refused the request: it has no such name, at 1.3.6.1.2.1.1.1.0."},
        {3, "The device refused the request: it has no such name, at 1.3.6.1.2.1.1.3.0."},
        {0, "The device refused the request: it has no such name."},
        {4, "The device refused the request: it has no such name."},
        {-1, "The device refused the request: it has no such name."},
    };
    for (const auto& c : cases) {
        FakeAgent agent([&](const Datagram& request) {
            return std::vector<Datagram>{V2cAnswer(SnmpMessage::ReadCommunity(request).RequestId, {}, 2, c.Index)};
        });
        auto client = Client(agent);
        EXPECT_EQ(RefusalOf([&] {
                      (void)Run(client.GetAsync({"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.3.0"}, {}));
                  }),
                  c.Message)
            << c.Index;
    }
}

// An agent that answers GetBulk from a list of rows in order: the 20 rows after the one asked
// for (from the start when it is not a row), padded with endOfMibView past the end when `pad`.
FakeAgent::Script BulkAgent(std::vector<std::string> rows, bool pad) {
    return [rows = std::move(rows), pad](const Datagram& request) {
        const auto pdu = SnmpMessage::ReadCommunity(request);
        const auto asked = std::ranges::find(rows, pdu.Bindings.at(0).Oid);
        auto next = asked == rows.end() ? rows.begin() : asked + 1;
        std::vector<BerBytes> bindings;
        for (int i = 0; i < pdu.ErrorIndex; ++i) {  // max-repetitions, read where error-index stands
            if (next == rows.end()) {
                if (pad) bindings.push_back(Binding(rows.back(), Hex("82 00")));
                continue;
            }
            bindings.push_back(Binding(*next++, BerWriter::Integer(1)));
        }
        return std::vector<Datagram>{V2cAnswer(pdu.RequestId, bindings)};
    };
}

std::vector<std::string> Rows(std::string_view prefix, int count) {
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back(std::string(prefix) + std::to_string(i));
    }
    return rows;
}

TEST_F(SnmpClientTest, AWalkEndsWhereTheSubtreeOrTheMibEnds) {
    const std::string root = "1.3.6.1.2.1.2.2.1.2";
    auto rows = Rows(root + ".", 3);
    rows.push_back("1.3.6.1.2.1.2.2.1.3.1");
    rows.push_back("1.3.6.1.2.1.2.2.1.3.2");
    {
        FakeAgent agent(BulkAgent(rows, false));
        auto client = Client(agent);
        const auto found = Run(client.WalkAsync(root, 500, {}));
        ASSERT_EQ(found.size(), 3U);
        EXPECT_EQ(found.back().Oid, root + ".3");
        EXPECT_EQ(agent.Requests().size(), 1U);
    }
    {
        FakeAgent agent(BulkAgent(Rows(root + ".", 2), true));
        auto client = Client(agent);
        EXPECT_EQ(Run(client.WalkAsync(root, 500, {})).size(), 2U);
    }
}

TEST_F(SnmpClientTest, AWalkEndsAtAnErrorAnEmptyAnswerOrARepeatedCursor) {
    const std::string root = "1.3.6.1.2.1.2.2.1.2";
    struct Case {
        const char* Name;
        std::function<std::vector<BerBytes>(const std::string& cursor)> Bindings;
        std::int32_t Status;
        std::size_t Rows;
    };
    const Case cases[] = {
        {"error status", [&](const std::string&) { return std::vector<BerBytes>{Binding(root + ".1", BerWriter::Integer(1))}; }, 5, 0},
        {"no bindings", [](const std::string&) { return std::vector<BerBytes>{}; }, 0, 0},
        {"cursor repeated",
         [&](const std::string& cursor) {
             return std::vector<BerBytes>{Binding(root + ".1", BerWriter::Integer(1)), Binding(cursor, BerWriter::Integer(2))};
         },
         0, 4},
    };
    for (const auto& c : cases) {
        FakeAgent agent([&](const Datagram& request) {
            const auto pdu = SnmpMessage::ReadCommunity(request);
            // Asked for the root, the agent answers as if asked for its first row, so that in the repeat
            // case the first answer moves the cursor there and the second (kept too) repeats it.
            const auto cursor = pdu.Bindings.at(0).Oid == root ? root + ".1" : pdu.Bindings.at(0).Oid;
            return std::vector<Datagram>{V2cAnswer(pdu.RequestId, c.Bindings(cursor), c.Status)};
        });
        auto client = Client(agent);
        EXPECT_EQ(Run(client.WalkAsync(root, 500, {})).size(), c.Rows) << c.Name;
    }
}

TEST_F(SnmpClientTest, AWalkChecksItsMaximumBetweenRequestsOnly) {
    const std::string root = "1.3.6.1.2.1.31.1.1.1.6";
    struct Case {
        std::int32_t Maximum;
        std::size_t Rows;
        std::size_t Requests;
    };
    const Case cases[] = {{500, 500, 25}, {510, 520, 26}, {0, 0, 0}};
    for (const auto& c : cases) {
        FakeAgent agent(BulkAgent(Rows(root + ".", 1000), true));
        auto client = Client(agent);
        EXPECT_EQ(Run(client.WalkAsync(root, c.Maximum, {})).size(), c.Rows) << c.Maximum;
        EXPECT_EQ(agent.Requests().size(), c.Requests) << c.Maximum;
    }
}

// A v3 agent with one engine: it answers discovery with its engine, and every other request with
// what `answer` makes of the request's id (the PDU's request-id, which the client also uses as msgID).
struct V3Script {
    std::int32_t Boots = 9;
    std::int32_t Time = 1000;
    std::function<Datagram(std::int32_t id, std::size_t request)> Answer;
};

std::int32_t RequestIdOf(const V3Read& read) {
    const auto scoped = BerReader::Expect(read.Data, 0x30, 3, "scoped PDU");
    return SnmpMessage::ReadPdu(scoped[2]).RequestId;
}

// An answer from the engine: signed with the user's SHA key when `sign`, with one signature octet
// changed when `tamper`; its header names `engineId`, the engine's own unless a test says otherwise.
Datagram V3Answer(std::int32_t id, const BerBytes& pdu, bool sign, bool tamper = false, std::int32_t boots = 9,
                  std::int32_t time = 1000, const std::vector<std::uint8_t>& engineId = EngineId) {
    const auto scoped = Seq({BerWriter::Element(0x04, EngineId), BerWriter::Text(""), pdu});
    const auto signatureLength = sign ? SnmpUsm::SignatureLength(SnmpAuth::Sha) : 0;
    auto written = SnmpV3Message::Write(V3Fields{.MessageId = id, .Flags = static_cast<std::uint8_t>(sign ? 0x01 : 0x00),
                                                 .Data = scoped, .EngineId = engineId, .Boots = boots, .Time = time,
                                                 .UserName = "monitor", .SignatureLength = signatureLength,
                                                 .PrivacyParameters = {}});
    if (sign) {
        const auto key = SnmpUsm::LocalKey(SnmpAuth::Sha, "authpass123", EngineId);
        const auto signature = SnmpUsm::Sign(SnmpAuth::Sha, key.Get(), written.Message);
        std::ranges::copy(signature, written.Message.begin() + written.SignatureOffset);
        if (tamper) written.Message[static_cast<std::size_t>(written.SignatureOffset)] ^= 0x01;
    }
    return written.Message;
}

BerBytes Report(std::int32_t id, std::string_view oid) {
    return Pdu(SnmpPduType::Report, id, {Binding(oid, Hex("41 01 01"))});
}

BerBytes Value(std::int32_t id) {
    return Pdu(SnmpPduType::Response, id, {Binding("1.3.6.1.2.1.1.5.0", BerWriter::Text("engine"))});
}

FakeAgent::Script V3Agent(std::function<Datagram(std::int32_t id, std::size_t request)> answer) {
    return [answer = std::move(answer), count = std::size_t{0}](const Datagram& request) mutable {
        const auto read = SnmpV3Message::Read(request);
        const auto id = read.MessageId;
        if (read.EngineId.empty()) {
            return std::vector<Datagram>{V3Answer(id, Report(RequestIdOf(read), "1.3.6.1.6.3.15.1.1.4.0"), false)};
        }
        return std::vector<Datagram>{answer(id, count++)};
    };
}

TEST_F(SnmpClientTest, V3RequestsCarryTheFlagsOfTheUsersSecurity) {
    struct Case {
        SnmpAuth Auth;
        SnmpPrivacy Privacy;
        std::uint8_t Flags;
    };
    const Case cases[] = {
        {SnmpAuth::None, SnmpPrivacy::None, 0x04},
        {SnmpAuth::None, SnmpPrivacy::Aes, 0x04},  // no privacy without authentication
        {SnmpAuth::Sha, SnmpPrivacy::None, 0x05},
        {SnmpAuth::Sha, SnmpPrivacy::Aes, 0x07},
        {SnmpAuth::Md5, SnmpPrivacy::Des, 0x07},
    };
    for (const auto& c : cases) {
        FakeAgent agent(V3Agent([](std::int32_t id, std::size_t) { return V3Answer(id, Report(id, UnknownUser), false); }));
        auto client = Client(agent, V3(c.Auth, c.Privacy));
        EXPECT_EQ(RefusalOf([&] { (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {})); }),
                  "SNMP v3 sign-in as monitor failed: the device does not know the user.");
        const auto requests = agent.Requests();
        ASSERT_EQ(requests.size(), 2U);
        const auto discovery = SnmpV3Message::Read(requests[0]);
        EXPECT_EQ(discovery.Flags, 0x04);
        EXPECT_TRUE(discovery.Signature.empty());
        const auto sent = SnmpV3Message::Read(requests[1]);
        EXPECT_EQ(sent.Flags, c.Flags) << static_cast<int>(c.Auth) << "/" << static_cast<int>(c.Privacy);
        EXPECT_EQ(sent.EngineId, EngineId);
        EXPECT_EQ(sent.Boots, 9);
        EXPECT_GE(sent.Time, 1000);
        EXPECT_EQ(sent.Signature.size(), SnmpUsm::SignatureLength(c.Auth));
        EXPECT_EQ(sent.Salt.size(), (c.Flags & 0x02) != 0 ? 8U : 0U);
    }
}

TEST_F(SnmpClientTest, V3ResendsOnceWithTheDevicesClockAfterASignedNotInTimeWindowReport) {
    FakeAgent agent(V3Agent([](std::int32_t id, std::size_t request) {
        return request == 0 ? V3Answer(id, Report(id, NotInTimeWindow), true, false, 10, 5000)
                            : V3Answer(id, Value(id), true);
    }));
    auto client = Client(agent, V3(SnmpAuth::Sha, SnmpPrivacy::None));
    const auto bindings = Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {}));
    ASSERT_EQ(bindings.size(), 1U);
    EXPECT_EQ(bindings[0].Value.Words(), "engine");
    const auto requests = agent.Requests();
    ASSERT_EQ(requests.size(), 3U);
    const auto first = SnmpV3Message::Read(requests[1]);
    const auto resent = SnmpV3Message::Read(requests[2]);
    EXPECT_EQ(resent.Boots, 10);
    EXPECT_GE(resent.Time, 5000);
    EXPECT_NE(resent.MessageId, first.MessageId);
}

TEST_F(SnmpClientTest, AnUnsignedNotInTimeWindowReportMovesNoClockAndEndsTheRequestWithoutAResend) {
    FakeAgent agent(V3Agent([](std::int32_t id, std::size_t request) {
        return request == 0 ? V3Answer(id, Report(id, NotInTimeWindow), false, false, 77, 999'999)
                            : V3Answer(id, Value(id), true);
    }));
    auto client = Client(agent, V3(SnmpAuth::Sha, SnmpPrivacy::None));
    EXPECT_EQ(RefusalOf([&] { (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {})); }),
              "SNMP v3 sign-in as monitor failed: the device's clock and this one's disagree.");
    ASSERT_EQ(agent.Requests().size(), 2U);

    // The next request still carries the clock learned at discovery.
    const auto bindings = Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {}));
    ASSERT_EQ(bindings.size(), 1U);
    const auto requests = agent.Requests();
    ASSERT_EQ(requests.size(), 3U);
    const auto next = SnmpV3Message::Read(requests[2]);
    EXPECT_EQ(next.Boots, 9);
    EXPECT_GE(next.Time, 1000);
    EXPECT_LT(next.Time, 1100);
}

TEST_F(SnmpClientTest, ASignedReportNamingAnotherEngineMovesTheClockButNotTheEngineId) {
    const auto stranger = Hex("80 00 1F 88 04 6F 74 68 65 72");
    FakeAgent agent(V3Agent([&](std::int32_t id, std::size_t request) {
        return request == 0 ? V3Answer(id, Report(id, NotInTimeWindow), true, false, 10, 5000, stranger)
                            : V3Answer(id, Value(id), true);
    }));
    auto client = Client(agent, V3(SnmpAuth::Sha, SnmpPrivacy::None));
    EXPECT_EQ(Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {})).size(), 1U);
    const auto requests = agent.Requests();
    ASSERT_EQ(requests.size(), 3U);
    const auto resent = SnmpV3Message::Read(requests[2]);
    EXPECT_EQ(resent.EngineId, EngineId);
    EXPECT_EQ(resent.Boots, 10);
    EXPECT_GE(resent.Time, 5000);
}

TEST_F(SnmpClientTest, V3AnswersThatAreNotWhatTheUserSignedInForFail) {
    struct Case {
        const char* Name;
        std::function<Datagram(std::int32_t id, std::size_t request)> Answer;
        std::string Message;
    };
    const Case cases[] = {
        {"a second not-in-time-window report",
         [](std::int32_t id, std::size_t) { return V3Answer(id, Report(id, NotInTimeWindow), true); },
         "SNMP v3 sign-in as monitor failed: the device's clock and this one's disagree."},
        {"a report the table does not know",
         [](std::int32_t id, std::size_t) { return V3Answer(id, Report(id, "1.3.6.1.6.3.11.2.1.3.0"), false); },
         "SNMP v3 sign-in as monitor failed: the device reported 1.3.6.1.6.3.11.2.1.3.0."},
        {"a report without bindings",
         [](std::int32_t id, std::size_t) { return V3Answer(id, Pdu(SnmpPduType::Report, id, {}), false); },
         "SNMP v3 sign-in as monitor failed: the device reported ."},
        {"an unsigned response", [](std::int32_t id, std::size_t) { return V3Answer(id, Value(id), false); }, NotSigned},
        {"a changed signature", [](std::int32_t id, std::size_t) { return V3Answer(id, Value(id), true, true); },
         NotSigned},
        {"only answers to other messages, passed over until the time runs out",
         [](std::int32_t id, std::size_t) { return V3Answer(id + 1, Value(id + 1), false); }, ""},
    };
    for (const auto& c : cases) {
        FakeAgent agent(V3Agent(c.Answer));
        auto client = Client(agent, V3(SnmpAuth::Sha, SnmpPrivacy::None), milliseconds(300));
        const auto message = [&] {
            try {
                (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {}));
            } catch (const OndrelException& e) {
                return std::string(e.what());
            } catch (const SnmpTimeoutException&) {
                return std::string();  // every answer was passed over
            }
            return std::string("(accepted)");
        }();
        EXPECT_EQ(message, c.Message) << c.Name;
    }
}

TEST_F(SnmpClientTest, V3DiscoveryWithoutAnEngineIdIsRefused) {
    FakeAgent agent([](const Datagram& request) {
        const auto read = SnmpV3Message::Read(request);
        const auto scoped = Seq({BerWriter::Text(""), BerWriter::Text(""), Report(RequestIdOf(read), UnknownUser)});
        return std::vector<Datagram>{SnmpV3Message::Write(V3Fields{.MessageId = read.MessageId, .Flags = 0, .Data = scoped,
                                                                   .EngineId = {}, .Boots = 0, .Time = 0, .UserName = "",
                                                                   .SignatureLength = 0, .PrivacyParameters = {}})
                                         .Message};
    });
    auto client = Client(agent, V3(SnmpAuth::Sha, SnmpPrivacy::Aes), milliseconds(2000), 3);
    EXPECT_EQ(RefusalOf([&] { (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {})); }),
              "The device answered SNMP v3 without its engine id, so no request can be signed for it.");
    EXPECT_EQ(agent.Requests().size(), 1U);
}

TEST_F(SnmpClientTest, AnEncryptedAnswerToAUserWithoutPrivacyIsRefusedInWords) {
    FakeAgent agent(V3Agent([](std::int32_t id, std::size_t) {
        auto answer = V3Answer(id, Value(id), false);
        // Claim privacy in the flags, the content of the header's third part.
        const auto header = BerReader::Children(BerReader::Children(BerReader::Read(answer, 0).Element)[1]);
        answer[static_cast<std::size_t>(header[2].Offset)] = 0x02;
        return answer;
    }));
    auto client = Client(agent, V3(SnmpAuth::None, SnmpPrivacy::None));
    EXPECT_EQ(RefusalOf([&] { (void)Run(client.GetAsync({"1.3.6.1.2.1.1.5.0"}, {})); }),
              "The device's answer is encrypted, but this monitor's user has no privacy protocol, so it can not be "
              "read. Set the monitor's privacy protocol to the one the device uses.");
}

}  // namespace
}  // namespace wrenhold::ondrel
