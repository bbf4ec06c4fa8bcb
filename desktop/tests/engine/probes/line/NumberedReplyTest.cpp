#include "engine/probes/line/NumberedReply.h"

#include "core/runtime/Runtime.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/probes/line/TextProtocol.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/project/OndrelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using testing::LinePeer;
using testing::ScriptedLineServer;

boost::asio::awaitable<NumberedReply> ReadReplyAsync(std::uint16_t port) {
    TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
    co_return co_await NumberedReply::ReadAsync(protocol, {});
}

// A server that sends the bytes and then closes the connection.
ScriptedLineServer::Script Sends(std::string bytes) {
    return [bytes = std::move(bytes)](LinePeer& peer) -> boost::asio::awaitable<void> { co_await peer.SendAsync(bytes); };
}

struct ReplyCase {
    const char* Name;
    std::string Sent;
    std::int32_t Code = 0;
    std::vector<std::string> Lines{};
    std::string Refusal{};  // the message of the OndrelException, when the reply is refused
};

// Test names show the case's name.
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.Name; }

class NumberedReplyReadTest : public ::testing::TestWithParam<ReplyCase> {
protected:
    core::Runtime runtime_;
};

TEST_P(NumberedReplyReadTest, ReadsOneWholeReplyOrRefusesIt) {
    const ReplyCase& c = GetParam();
    ScriptedLineServer server(Sends(c.Sent));
    if (c.Refusal.empty()) {
        const NumberedReply reply = runtime_.RunSync(ReadReplyAsync(server.Port()));
        EXPECT_EQ(reply.Code, c.Code);
        EXPECT_EQ(*reply.Lines, c.Lines);
    } else {
        try {
            (void)runtime_.RunSync(ReadReplyAsync(server.Port()));
            FAIL() << "the reply was read";
        } catch (const OndrelException& error) {
            EXPECT_EQ(std::string(error.what()), c.Refusal);
        }
    }
}

const std::string LongLine(300, 'x');
std::string OversizedReply() {
    std::string reply;
    for (int i = 0; i < 70; ++i) {
        reply += "250-" + std::string(1000, 'y') + "\r\n";
    }
    return reply + "250 end\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NumberedReplyReadTest,
    ::testing::Values(
        ReplyCase{"MultiLine", "250-Hello there\r\n250-PIPELINING\r\n250 STARTTLS\r\n", 250,
                  {"Hello there", "PIPELINING", "STARTTLS"}},
        ReplyCase{"BareCode", "220\r\n", 220, {""}},
        ReplyCase{"CodeAndBlank", "220 \r\n", 220, {""}},
        ReplyCase{"SpacedCode", " 25 spaced\r\n", 25, {"spaced"}},
        ReplyCase{"SignedCode", "+25 signed\r\n", 25, {"signed"}},
        ReplyCase{"EndsWithBareCode", "250-first\r\n250\r\n", 250, {"first", ""}},
        ReplyCase{"OtherCodeEndsIt", "220-first\r\n221 second\r\n220 never read\r\n", 221, {"first", "second"}},
        ReplyCase{"OtherCodeContinuesIt", "220-first\r\n230-second\r\n220 third\r\n", 220,
                  {"first", "second", "third"}},
        ReplyCase{"ContinuationWithoutCode", "211-Features:\r\n MDTM\r\n211 End\r\n", 0, {},
                  "The server said \" MDTM\", which is not a reply in its protocol."},
        ReplyCase{"NotAReply", "hello\r\n", 0, {}, "The server said \"hello\", which is not a reply in its protocol."},
        ReplyCase{"LongNotAReplyIsCut", LongLine + "\r\n", 0, {},
                  "The server said \"" + std::string(120, 'x') + "...\", which is not a reply in its protocol."},
        ReplyCase{"ClosedInsideReply", "250-first\r\n", 0, {}, "The server closed the connection."},
        ReplyCase{"ClosedBeforeReply", "", 0, {}, "The server closed the connection."},
        ReplyCase{"Oversized", OversizedReply(), 0, {},
                  "The server sent a reply longer than 64 KB, which is not a reply in its protocol."}),
    [](const ::testing::TestParamInfo<ReplyCase>& param) { return std::string(param.param.Name); });

TEST(NumberedReplyTest, TextAndWordsComeFromTheFirstLineAndTheCode) {
    const NumberedReply reply{.Code = 250, .Lines = {"Hello there", "PIPELINING"}};
    EXPECT_EQ(reply.Text(), "Hello there");
    EXPECT_EQ(reply.Words(), "250 Hello there");
    const NumberedReply bare{.Code = 220, .Lines = {""}};
    EXPECT_EQ(bare.Text(), "");
    EXPECT_EQ(bare.Words(), "220");
}

TEST(NumberedReplyTest, CutKeepsAtMost120CharactersWithoutSplittingOne) {
    EXPECT_EQ(NumberedReply::Cut(std::string(120, 'a')), std::string(120, 'a'));
    EXPECT_EQ(NumberedReply::Cut(std::string(121, 'a')), std::string(120, 'a') + "...");
    // A character beyond the basic plane counts two; the cut never halves it.
    EXPECT_EQ(NumberedReply::Cut(std::string(119, 'a') + "\xF0\x9F\x98\x80"), std::string(119, 'a') + "...");
}

class CommandTest : public ::testing::Test {
protected:
    core::Runtime runtime_;
};

TEST_F(CommandTest, AnotherCodeThanTheExpectedOneNamesTheCommandNotTheLine) {
    ScriptedLineServer server([](LinePeer& peer) -> boost::asio::awaitable<void> {
        co_await peer.ReadLineAsync();
        co_await peer.SendAsync("502 Command not implemented\r\n");
    });
    auto command = [](std::uint16_t port) -> boost::asio::awaitable<NumberedReply> {
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
        co_return co_await MailProbe::CommandAsync(protocol, "EHLO client.example", 250, "EHLO", {});
    };
    try {
        (void)runtime_.RunSync(command(server.Port()));
        FAIL() << "the refusal was accepted";
    } catch (const OndrelException& error) {
        EXPECT_STREQ(error.what(), "The server answered EHLO with 502 Command not implemented, not 250.");
    }
    EXPECT_THAT(server.Received(), ::testing::ElementsAre("EHLO client.example"));
}

TEST_F(CommandTest, WithoutAnExpectedCodeAnyReplyComesBack) {
    ScriptedLineServer server([](LinePeer& peer) -> boost::asio::awaitable<void> {
        co_await peer.ReadLineAsync();
        co_await peer.SendAsync("550 No such user\r\n");
    });
    auto command = [](std::uint16_t port) -> boost::asio::awaitable<NumberedReply> {
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
        co_return co_await MailProbe::CommandAsync(protocol, "RCPT TO:<a@b.test>", std::nullopt, "RCPT TO", {});
    };
    EXPECT_EQ(runtime_.RunSync(command(server.Port())).Words(), "550 No such user");
}

}  // namespace
}  // namespace wrenhold::ondrel
