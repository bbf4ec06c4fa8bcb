#include "core/http/HttpException.h"
#include "core/http/SseParser.h"
#include "core/http/SseReader.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing::Get;
using testing::ServerExchange;
using testing::TestHttpServer;

struct StreamCase {
    const char* Name;
    std::string Stream;
    std::vector<SseEvent> Events;
};

// Test names show the case's name.
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.Name; }

SseEvent Named(const char* name, const char* data) { return SseEvent{std::string(name), data}; }
SseEvent Unnamed(const char* data) { return SseEvent{std::nullopt, data}; }

const StreamCase StreamCases[] = {
    {"name and two data lines", "event: a\ndata: x\ndata: y\n\n", {Named("a", "x\ny")}},
    {"data keeps its trailing blanks", "data:   keep  \n\n", {Unnamed("keep  ")}},
    {"an event without data drops its name", "event: ping\n\ndata: z\n\n", {Unnamed("z")}},
    {"comments, other fields and other cases add nothing", ": note\nid: 7\nretry: 10\nDATA: caps\nEvent: caps\ndata\n\n", {}},
    {"a last event without an empty line", "data: one\n\ndata: last", {Unnamed("one"), Unnamed("last")}},
    {"two empty lines dispatch once", "data: a\n\n\n", {Unnamed("a")}},
    {"nothing pending at the end", "data: a\n\nevent: b\n", {Unnamed("a")}},
    {"CR line ends", "event: a\rdata: x\r\rdata: y\r\r", {Named("a", "x"), Unnamed("y")}},
    {"CR LF line ends", "event: a\r\ndata: x\r\n\r\ndata: y\r\n\r\n", {Named("a", "x"), Unnamed("y")}},
    {"a byte-order mark is skipped", "\xEF\xBB\xBF" "data: x\n\n", {Unnamed("x")}},
    {"a byte-order mark only at the start", "data: \xEF\xBB\xBF\n\n", {Unnamed("\xEF\xBB\xBF")}},
    {"an empty data line", "data:\ndata:\n\n", {Unnamed("\n")}},
    {"a later name replaces an earlier one", "event: b\nevent:  c \ndata: x\n\n", {Named("c", "x")}},
    {"the field name must be followed by its colon", "datum: x\ndata : y\n\n", {}},
    {"text around events", "\n\n:keep-alive\n\nevent: delta\ndata: {\"t\":\"hi\"}\n\n", {Named("delta", "{\"t\":\"hi\"}")}},
};

std::vector<SseEvent> ParseInPieces(const std::string& stream, const std::vector<std::size_t>& cuts) {
    SseParser parser;
    std::vector<SseEvent> events;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        for (SseEvent& event : parser.Feed(std::string_view(stream).substr(at, cut - at))) {
            events.push_back(std::move(event));
        }
        at = cut;
    }
    for (SseEvent& event : parser.Feed(std::string_view(stream).substr(at))) {
        events.push_back(std::move(event));
    }
    if (std::optional<SseEvent> last = parser.Finish()) {
        events.push_back(std::move(*last));
    }
    return events;
}

class SseParserTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SseParserTest, GivesTheEventsWhereverTheStreamIsCut) {
    const StreamCase& c = GetParam();
    EXPECT_EQ(ParseInPieces(c.Stream, {}), c.Events);
    for (std::size_t cut = 1; cut < c.Stream.size(); ++cut) {
        SCOPED_TRACE(fmt::format("cut at {}", cut));
        EXPECT_EQ(ParseInPieces(c.Stream, {cut}), c.Events);
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.Stream.size(); ++cut) {
        everyByte.push_back(cut);
    }
    EXPECT_EQ(ParseInPieces(c.Stream, everyByte), c.Events);
}

INSTANTIATE_TEST_SUITE_P(Streams, SseParserTest, ::testing::ValuesIn(StreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& param) { return fmt::format("Case{}", param.index); });

TEST(SseParserEventsTest, EventsAreGivenAsSoonAsTheirEmptyLineArrives) {
    SseParser parser;
    EXPECT_TRUE(parser.Feed("event: a\ndata: 1\n").empty());
    EXPECT_EQ(parser.Feed("\nevent: b"), std::vector<SseEvent>{Named("a", "1")});
    EXPECT_TRUE(parser.Feed("\ndata: 2\n").empty());
    EXPECT_EQ(parser.Finish(), Named("b", "2"));
}

// The events of a whole stream fed in pieces of the size; throws as the parser does.
std::vector<SseEvent> ParseWhole(std::string_view stream, std::size_t piece) {
    SseParser parser;
    std::vector<SseEvent> events;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        for (SseEvent& event : parser.Feed(stream.substr(at, piece))) {
            events.push_back(std::move(event));
        }
    }
    if (std::optional<SseEvent> last = parser.Finish()) {
        events.push_back(std::move(*last));
    }
    return events;
}

TEST(SseParserBoundsTest, ALineOrAnEventBeyondItsBoundFails) {
    constexpr std::size_t Line = SseParser::MaxLineBytes;
    constexpr std::size_t Event = SseParser::MaxEventBytes;
    const std::string longest = std::string(Line - 5, 'x');  // with "data:", a line at the bound
    const std::string fourLines = "data:" + longest + "\ndata:" + longest + "\ndata:" + longest + "\ndata:" + longest + "\n";
    const std::size_t fourLinesData = 4 * longest.size() + 3;
    const std::string rest(Event - fourLinesData - 1, 'y');  // the fifth line fills the event to its bound
    const std::string lineError = "The server sent an event stream with a line larger than 1 MB. Check the address it is reached at.";
    const std::string eventError =
        "The server sent an event stream with an event larger than 4 MB. Check the address it is reached at.";
    const struct {
        const char* Name;
        std::string Stream;
        std::vector<SseEvent> Events;
        std::string Error;  // empty: none
    } cases[] = {
        {"a line at the bound", "data:" + longest + "\n\n", {Unnamed(longest.c_str())}, ""},
        {"a line beyond the bound", "data:" + longest + "x\n\n", {}, lineError},
        {"a comment beyond the bound", ":" + std::string(Line, 'c') + "\n", {}, lineError},
        {"a last line beyond the bound without its line end", "data:" + longest + "x", {}, lineError},
        {"an event at the bound", fourLines + "data:" + rest + "\n\n",
         {Unnamed((longest + "\n" + longest + "\n" + longest + "\n" + longest + "\n" + rest).c_str())}, ""},
        {"an event beyond the bound", fourLines + "data:" + rest + "y\n\n", {}, eventError},
        {"events together beyond the bound", fourLines + "\n" + fourLines + "\n",
         {Unnamed((longest + "\n" + longest + "\n" + longest + "\n" + longest).c_str()),
          Unnamed((longest + "\n" + longest + "\n" + longest + "\n" + longest).c_str())},
         ""},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {c.Stream.size(), std::size_t{4096}}) {
            SCOPED_TRACE(fmt::format("{}, in pieces of {} bytes", c.Name, piece));
            try {
                EXPECT_EQ(ParseWhole(c.Stream, piece), c.Events);
                EXPECT_EQ(c.Error, "");
            } catch (const HttpException& e) {
                EXPECT_EQ(e.what(), c.Error);
                EXPECT_EQ(e.CurlCode(), 63);  // CURLE_FILESIZE_EXCEEDED
            }
        }
    }
}

std::string Chunk(std::string_view bytes) { return fmt::format("{:x}\r\n{}\r\n", bytes.size(), bytes); }

TEST(SseReaderTest, ReadsEventsAsTheServerSendsThem) {
    // The rest of the stream follows only once the reader has handed on the first event, or after a
    // long wait.
    testing::Signal firstRead;
    std::atomic<bool> restWaited = false;
    TestHttpServer server([&](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n" +
            Chunk("event: start\ndata: one\n\nda"));
        restWaited = co_await exchange.WaitForAsync(firstRead, 20s);
        co_await exchange.WriteAsync(Chunk("ta: two\n\n: done\ndata: three") + "0\r\n\r\n");
    });
    Runtime runtime;
    HttpClient client;
    SseReader reader(runtime.RunSync(client.SendAsync(Get(server.Url("/stream")), {})));
    EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), Named("start", "one"));
    firstRead.Raise();
    EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), Unnamed("two"));
    EXPECT_TRUE(restWaited) << "the first event was handed on only with the rest of the stream";
    EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), Unnamed("three"));
    EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), std::nullopt);
    EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), std::nullopt);
}

TEST(SseReaderTest, AStreamBeyondTheBoundsFailsTheReader) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                     Chunk("data: first\n\n"));
        const std::string piece(64 * 1024, 'x');
        co_await exchange.WriteAsync(Chunk("data: "));
        for (std::size_t sent = 0; sent <= 2 * SseParser::MaxLineBytes; sent += piece.size()) {
            co_await exchange.WriteAsync(Chunk(piece));
        }
        co_await exchange.WriteAsync(Chunk("\n\n") + "0\r\n\r\n");
    });
    Runtime runtime;
    HttpClient client;
    SseReader reader(runtime.RunSync(client.SendAsync(Get(server.Url("/stream")), {})));
    EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), Unnamed("first"));
    try {
        (void)runtime.RunSync(reader.NextAsync({}));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_STREQ(e.what(), "The server sent an event stream with a line larger than 1 MB. Check the address it is reached at.");
    }
}

TEST(SseReaderTest, AWholeStreamBeyondItsBoundFailsTheReaderAfterTheEventsWithinIt) {
    // Every event is small, so only the bound of the whole body can stop a server that never ends.
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (int i = 0;; ++i) {
            co_await exchange.WriteAsync(Chunk(fmt::format("data: {:04}\n\n", i)));
            co_await exchange.SleepAsync(1ms);
        }
    });
    Runtime runtime;
    HttpClient client;
    constexpr std::size_t EventBytes = 12;  // "data: 0000\n\n"
    SseReader reader(runtime.RunSync(client.SendAsync(Get(server.Url("/stream")), {})), 10 * EventBytes);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), Unnamed(fmt::format("{:04}", i).c_str()));
    }
    try {
        (void)runtime.RunSync(reader.NextAsync({}));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_STREQ(e.what(), "The server sent an answer larger than 120 bytes, more than this request ever takes. Check "
                               "the address it is reached at.");
    }
}

TEST(SseReaderTest, AStreamThatEndsAtItsBoundIsReadWholeAndOneByteMoreFails) {
    constexpr std::size_t Bound = 120;  // ten events of "data: 0000\n\n"
    std::string events;
    for (int i = 0; i < 10; ++i) events += fmt::format("data: {:04}\n\n", i);
    ASSERT_EQ(events.size(), Bound);
    const struct {
        const char* Name;
        std::string Body;
        bool TooLarge;
    } cases[] = {
        {"at the bound", events, false},
        {"one byte beyond it", events + ":", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestHttpServer server([&c](ServerExchange& exchange) -> awaitable<void> {
            co_await exchange.WriteAsync(
                "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n" +
                Chunk(c.Body) + "0\r\n\r\n");
        });
        Runtime runtime;
        HttpClient client;
        SseReader reader(runtime.RunSync(client.SendAsync(Get(server.Url("/stream")), {})), Bound);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), Unnamed(fmt::format("{:04}", i).c_str()));
        }
        try {
            EXPECT_EQ(runtime.RunSync(reader.NextAsync({})), std::nullopt);
            EXPECT_FALSE(c.TooLarge) << "no exception";
        } catch (const HttpException& e) {
            EXPECT_TRUE(c.TooLarge) << e.what();
            EXPECT_STREQ(e.what(), "The server sent an answer larger than 120 bytes, more than this request ever "
                                   "takes. Check the address it is reached at.");
        }
    }
}

}  // namespace
}  // namespace wrenhold::core::http
