#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"

#include "core/http/HttpTesting.h"
#include "core/http/TestHttpServer.h"
#include "core/text/Text.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::core::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing::Answer;
using testing::FetchAsync;
using testing::Get;
using testing::Pattern;
using testing::ServerExchange;
using testing::Since;
using testing::Spawn;
using testing::TestHttpServer;

class HttpClientTest : public ::testing::Test {
public:
    testing::Fetched RunFetch(HttpClient& client, std::string url) { return Run(FetchAsync(client, Get(std::move(url)))); }

protected:
    template <typename T>
    T Run(awaitable<T> work) {
        return runtime_.RunSync(std::move(work));
    }

    Runtime runtime_;
};

// Answers every request with its method, its length and its body.
awaitable<void> Echo(ServerExchange& exchange) {
    const testing::ServerRequest& request = exchange.Request();
    const std::vector<HttpHeader> headers = {{"X-Method", request.Method},
                                             {"X-Length", std::to_string(request.Body.size())}};
    std::string answer = Answer(200, "OK", request.Body, headers);
    if (request.Method == "HEAD") {
        answer.resize(answer.size() - request.Body.size());
    }
    co_await exchange.WriteAsync(answer);
}

TEST_F(HttpClientTest, SendsTheMethodHeadersAndBodyAndReadsTheAnswer) {
    const struct {
        const char* Method;
        std::optional<std::string> Body;
        std::optional<std::string> ContentType;
        // What the server sees.
        std::optional<std::string> ContentLength;
        std::optional<std::string> SeenContentType;
    } cases[] = {
        {"GET", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"GET", std::string("query"), std::nullopt, std::string("5"), std::nullopt},
        {"POST", std::string("{\"a\":1}"), std::string("application/json"), std::string("7"), std::string("application/json")},
        {"POST", std::nullopt, std::nullopt, std::string("0"), std::nullopt},
        {"PUT", std::string("bin\0ary\r\n", 9), std::nullopt, std::string("9"), std::nullopt},
        {"PATCH", std::nullopt, std::nullopt, std::string("0"), std::nullopt},
        {"DELETE", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"OPTIONS", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"HEAD", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    TestHttpServer server(Echo);
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        HttpRequest request = Get(server.Url("/echo?q=1"));
        request.Method = c.Method;
        request.Body = c.Body;
        request.Headers.Add("X-Probe", "one");
        request.Headers.Add("X-Empty", "");
        if (c.ContentType) {
            request.Headers.Add("Content-Type", *c.ContentType);
        }
        const testing::Fetched fetched = Run(FetchAsync(client, request));

        const testing::ServerRequest seen = server.Requests().back();
        EXPECT_EQ(seen.Method, c.Method);
        EXPECT_EQ(seen.Target, "/echo?q=1");
        EXPECT_EQ(seen.Body, c.Body.value_or(""));
        EXPECT_EQ(seen.Headers.Get("X-Probe"), "one");
        EXPECT_EQ(seen.Headers.Get("X-Empty"), "");
        EXPECT_EQ(seen.Headers.Get("Content-Length"), c.ContentLength);
        EXPECT_EQ(seen.Headers.Get("Content-Type"), c.SeenContentType);
        EXPECT_EQ(seen.Headers.Get("Accept"), "*/*");
        EXPECT_EQ(seen.Headers.Get("Accept-Encoding"), std::nullopt);
        EXPECT_EQ(seen.Headers.Get("Expect"), std::nullopt);

        EXPECT_EQ(fetched.Head.StatusCode, 200);
        EXPECT_EQ(fetched.Head.ReasonPhrase, "OK");
        EXPECT_EQ(fetched.Head.Version, "1.1");
        EXPECT_EQ(fetched.Head.RemoteAddress, "127.0.0.1");
        EXPECT_EQ(fetched.Head.Headers.Get("x-method"), c.Method);
        EXPECT_EQ(fetched.Body.Bytes, std::string(c.Method) == "HEAD" ? "" : c.Body.value_or(""));
        EXPECT_FALSE(fetched.Body.Cut);
    }
}

TEST_F(HttpClientTest, ReadsTheStatusLineAndHeadersAsSent) {
    const struct {
        const char* Head;
        int Status;
        const char* Reason;
        const char* Version;
        std::vector<HttpHeader> Headers;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n", 200, "OK", "1.1",
         {{"Content-Type", "text/html; charset=utf-8"}}},
        {"HTTP/1.1 204\r\n", 204, "", "1.1", {}},
        {"HTTP/1.0 404 Not Found\r\n", 404, "Not Found", "1.0", {}},
        {"HTTP/1.1 503 Service  Unavailable \r\nRetry-After:  5 \r\n", 503, "Service  Unavailable", "1.1",
         {{"Retry-After", "5"}}},
        {"HTTP/1.1 100 Continue\r\nX-Interim: yes\r\n\r\nHTTP/1.1 201 Created\r\n", 201, "Created", "1.1", {}},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n", 200, "OK", "1.1",
         {{"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}}},
        {"HTTP/1.1 200 OK\r\nX-Folded: one\r\n  two\r\n", 200, "OK", "1.1", {{"X-Folded", "one two"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Head);
        const std::string head = c.Head;
        TestHttpServer server([&](ServerExchange& exchange) -> awaitable<void> {
            co_await exchange.WriteAsync(head + "Content-Length: 0\r\n\r\n");
        });
        HttpClient client;
        const testing::Fetched fetched = Run(FetchAsync(client, Get(server.Url("/"))));
        EXPECT_EQ(fetched.Head.StatusCode, c.Status);
        EXPECT_EQ(fetched.Head.ReasonPhrase, c.Reason);
        EXPECT_EQ(fetched.Head.Version, c.Version);
        std::vector<HttpHeader> headers = fetched.Head.Headers.Items();
        std::erase_if(headers, [](const HttpHeader& h) { return h.Name == "Content-Length"; });
        EXPECT_EQ(headers, c.Headers);
    }
}

TEST_F(HttpClientTest, TheResponseComesWithItsHeadersBeforeASlowBody) {
    // The body follows only once the client has handed on the response, or after a long wait.
    testing::Signal headersRead;
    std::atomic<bool> bodyWaited = false;
    TestHttpServer server([&](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
        bodyWaited = co_await exchange.WaitForAsync(headersRead, 20s);
        co_await exchange.WriteAsync("hello");
    });
    HttpClient client;
    HttpResponse response = Run(client.SendAsync(Get(server.Url("/slow")), {}));
    headersRead.Raise();
    EXPECT_EQ(response.StatusCode(), 200);
    const HttpBody body = Run(response.ReadBodyAsync(HttpResponse::NoLimit, {}));
    EXPECT_EQ(body.Bytes, "hello");
    EXPECT_TRUE(bodyWaited) << "the response came only with its body";
}

TEST_F(HttpClientTest, ABoundedReadStopsAtItsLimitAndSaysSo) {
    constexpr std::size_t MiB = 1024 * 1024;
    const struct {
        std::size_t Size;
        std::size_t Limit;
        bool Chunked;
        bool Cut;
    } cases[] = {
        {10, 100, false, false},
        {100, 100, false, false},
        {101, 100, false, true},
        {0, 0, false, false},
        {1, 0, false, true},
        {5000, 4096, true, true},
        {5000, 5000, true, false},
        {3 * MiB, 1000, false, true},
        {3 * MiB, HttpResponse::NoLimit, false, false},
        {3 * MiB, 3 * MiB - 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} bytes, limit {}, chunked {}", c.Size, c.Limit, c.Chunked));
        const std::string content = Pattern(c.Size);
        TestHttpServer server([&](ServerExchange& exchange) -> awaitable<void> {
            if (!c.Chunked) {
                co_await exchange.WriteAsync(Answer(200, "OK", content));
                co_return;
            }
            co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            for (std::size_t at = 0; at < content.size(); at += 1000) {
                const std::string piece = content.substr(at, 1000);
                co_await exchange.WriteAsync(fmt::format("{:x}\r\n{}\r\n", piece.size(), piece));
            }
            co_await exchange.WriteAsync("0\r\n\r\n");
        });
        HttpClient client;
        const testing::Fetched fetched = Run(FetchAsync(client, Get(server.Url("/big")), c.Limit));
        EXPECT_EQ(fetched.Body.Cut, c.Cut);
        EXPECT_EQ(fetched.Body.Bytes.size(), std::min(c.Size, c.Limit));
        EXPECT_TRUE(fetched.Body.Bytes == content.substr(0, fetched.Body.Bytes.size()));
    }
}

TEST_F(HttpClientTest, ChunksArriveAsTheServerSendsThem) {
    testing::Signal next;
    std::atomic<bool> secondWaited = false;
    TestHttpServer server([&](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n");
        secondWaited = co_await exchange.WaitForAsync(next, 20s);
        co_await exchange.WriteAsync("6\r\nsecond\r\n0\r\n\r\n");
    });
    HttpClient client;
    HttpResponse response = Run(client.SendAsync(Get(server.Url("/")), {}));
    EXPECT_EQ(Run(response.ReadChunkAsync({})), "first");
    next.Raise();
    std::string rest;
    while (const std::optional<std::string> piece = Run(response.ReadChunkAsync({}))) {
        rest += *piece;
    }
    EXPECT_EQ(rest, "second");
    EXPECT_TRUE(secondWaited) << "the first chunk came only with the second";
}

TEST_F(HttpClientTest, RedirectsComeBackAsTheyAre) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        const int status = std::stoi(exchange.Request().Target.substr(1));
        const std::vector<HttpHeader> location = {{"Location", "/target"}};
        const std::string answer = Answer(status, "Moved", "", location);
        co_await exchange.WriteAsync(answer);
    });
    HttpClient client;
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        HttpRequest request = Get(server.Url(fmt::format("/{}", status)));
        request.Method = "POST";
        const testing::Fetched fetched = Run(FetchAsync(client, request));
        EXPECT_EQ(fetched.Head.StatusCode, status);
        EXPECT_EQ(fetched.Head.Headers.Get("Location"), "/target");
    }
    for (const testing::ServerRequest& seen : server.Requests()) {
        EXPECT_NE(seen.Target, "/target");
        EXPECT_EQ(seen.Method, "POST");
    }
    EXPECT_EQ(server.Requests().size(), 5U);
}

std::string Gzip(const std::string& text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib could not start");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("zlib could not compress");
    }
    return out;
}

TEST_F(HttpClientTest, ACompressedBodyIsUndoneOnlyWhenAskedFor) {
    const std::string plain = "hello, hello, hello, hello, hello, hello, hello";
    const std::string packed = Gzip(plain);
    TestHttpServer server([&](ServerExchange& exchange) -> awaitable<void> {
        const std::vector<HttpHeader> encoding = {{"Content-Encoding", "gzip"}};
        const std::string answer = Answer(200, "OK", packed, encoding);
        co_await exchange.WriteAsync(answer);
    });
    HttpClient client;
    for (const bool decompress : {false, true}) {
        SCOPED_TRACE(decompress);
        HttpRequest request = Get(server.Url("/"));
        request.Decompress = decompress;
        const testing::Fetched fetched = Run(FetchAsync(client, request));
        EXPECT_EQ(fetched.Body.Bytes, decompress ? plain : packed);
        EXPECT_EQ(fetched.Head.Headers.Get("Content-Encoding"), "gzip");
        const std::optional<std::string> asked = server.Requests().back().Headers.Get("Accept-Encoding");
        EXPECT_EQ(asked.has_value(), decompress);
        EXPECT_NE(asked.value_or("").find("gzip"), decompress ? std::string::npos : 0);
    }
}

TEST_F(HttpClientTest, SequentialRequestsShareOneConnection) {
    TestHttpServer server(Echo);
    HttpClient client;
    for (int i = 0; i < 3; ++i) {
        HttpRequest request = Get(server.Url("/"));
        request.Method = "POST";
        request.Body = fmt::format("request {}", i);
        EXPECT_EQ(Run(FetchAsync(client, request)).Body.Bytes, *request.Body);
    }
    EXPECT_EQ(server.Accepts(), 1);
}

// Requests to `hosts` names of one server (each name has a connection of its own), one after
// another as a check of each would, in two rounds.
void TwoRoundsOverHosts(HttpClientTest& test, HttpClient& client, const TestHttpServer& server, int hosts) {
    for (int round = 0; round < 2; ++round) {
        for (int host = 0; host < hosts; ++host) {
            EXPECT_EQ(test.RunFetch(client, server.Url("/", fmt::format("h{}.localhost", host))).Head.StatusCode, 200);
        }
    }
}

TEST_F(HttpClientTest, ThePoolKeepsAConnectionForEachOfManyServersAskedInTurn) {
    // More servers than curl's own pool size would keep for one transfer at a time.
    constexpr int Hosts = 40;
    TestHttpServer server(Echo);
    HttpClientOptions options;
    options.KeptConnections = Hosts;
    HttpClient client(options);

    TwoRoundsOverHosts(*this, client, server, Hosts);

    EXPECT_EQ(server.Accepts(), Hosts);
}

TEST_F(HttpClientTest, ThePoolsSizeCanBeRaisedAndLowered) {
    constexpr int Hosts = 12;
    TestHttpServer server(Echo);
    HttpClientOptions options;
    options.KeptConnections = 2;
    HttpClient client(options);

    // Two kept for twelve servers: each round opens them all.
    TwoRoundsOverHosts(*this, client, server, Hosts);
    EXPECT_EQ(server.Accepts(), 2 * Hosts);

    client.KeepConnections(Hosts);
    TwoRoundsOverHosts(*this, client, server, Hosts);
    // The first of these rounds opens the ones that were closed (all but the last two), the second
    // reuses them all.
    EXPECT_EQ(server.Accepts(), 2 * Hosts + Hosts - 2);

    EXPECT_THROW(client.KeepConnections(0), std::invalid_argument);
}

TEST_F(HttpClientTest, AConnectionOlderThanItsLifetimeIsReplaced) {
    TestHttpServer server(Echo);
    HttpClientOptions options;
    options.MaxConnectionLifetime = 1s;
    HttpClient client(options);
    (void)Run(FetchAsync(client, Get(server.Url("/"))));
    (void)Run(FetchAsync(client, Get(server.Url("/"))));
    EXPECT_EQ(server.Accepts(), 1);
    // The age is counted in whole seconds and must exceed the lifetime.
    std::this_thread::sleep_for(2100ms);
    (void)Run(FetchAsync(client, Get(server.Url("/"))));
    EXPECT_EQ(server.Accepts(), 2);
}

// This process's descriptors of TCP connections to the loopback port.
std::vector<int> ConnectionsTo(std::uint16_t port) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const std::optional<int> fd = text::ParseDigits(entry.path().filename().string());
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (fd && ::getpeername(*fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.ss_family == AF_INET &&
            ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) == port) {
            found.push_back(*fd);
        }
    }
    return found;
}

TEST_F(HttpClientTest, PooledConnectionsAreNotInheritedByChildProcesses) {
    TestHttpServer server(Echo);
    HttpClient client;
    EXPECT_EQ(Run(FetchAsync(client, Get(server.Url("/")))).Head.StatusCode, 200);
    const std::vector<int> pooled = ConnectionsTo(server.Port());
    ASSERT_EQ(pooled.size(), 1U);
    EXPECT_NE(::fcntl(pooled.front(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(HttpClientTest, ConcurrentRequestsRunTogether) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.SleepAsync(300ms);
        co_await exchange.WriteAsync(Answer(200, "OK", exchange.Request().Target));
    });
    HttpClient client;
    constexpr int Count = 8;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<testing::Fetched>> futures;
    for (int i = 0; i < Count; ++i) {
        futures.push_back(Spawn(runtime_, FetchAsync(client, Get(server.Url(fmt::format("/{}", i))))));
    }
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(futures[static_cast<std::size_t>(i)].get().Body.Bytes, fmt::format("/{}", i));
    }
    EXPECT_LT(Since(start), 300ms * 3);
    EXPECT_EQ(server.Accepts(), Count);
}

std::uint16_t ClosedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
    return acceptor.local_endpoint().port();
}

TEST_F(HttpClientTest, FailuresAreWordedForTheUser) {
    const std::uint16_t closed = ClosedPort();
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        const std::string& target = exchange.Request().Target;
        if (target == "/silent-close") {
            exchange.CloseAfterwards();
        } else if (target == "/short") {
            co_await exchange.WriteAsync("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten..");
            exchange.CloseAfterwards();
        } else if (target == "/not-http") {
            co_await exchange.WriteAsync("SSH-2.0-OpenSSH_9.2\r\n");
            exchange.CloseAfterwards();
        }
    });
    const std::string where = fmt::format("127.0.0.1:{}", server.Port());
    const struct {
        std::string Url;
        int Code;
        std::string Message;
    } cases[] = {
        {fmt::format("http://127.0.0.1:{}/", closed), 7, fmt::format("Could not connect to 127.0.0.1:{}: connection refused.", closed)},
        {"ftp://127.0.0.1/file", 1, "Only http:// and https:// addresses can be requested. Check the address."},
        {"file:///etc/passwd", 1, "Only http:// and https:// addresses can be requested. Check the address."},
        {"not an address", 3, "The address is not a valid web address. Check it."},
        {"http://", 3, "The address is not a valid web address. Check it."},
        {server.Url("/silent-close"), 52, where + " closed the connection without answering."},
        {server.Url("/short"), 18, "The connection to " + where + " closed before the whole answer arrived."},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        try {
            (void)Run(FetchAsync(client, Get(c.Url)));
            ADD_FAILURE() << "no exception";
        } catch (const HttpException& e) {
            EXPECT_EQ(e.CurlCode(), c.Code);
            EXPECT_EQ(std::string(e.what()), c.Message);
            EXPECT_FALSE(e.RefusedHandshake());
        }
    }
    try {
        (void)Run(FetchAsync(client, Get(server.Url("/not-http"))));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(where + " did not answer in HTTP: ")) << e.what();
    }
}

// A loopback peer for one connection that does what no HTTP server would: it writes `answer`
// without reading the request, or after reading its head, and then resets the connection or waits
// for the client to end it.
class RawPeer {
public:
    enum class Reads { Nothing, Head };
    enum class Ends { Reset, WhenTheClientCloses };

    RawPeer(Reads reads, std::string answer, Ends ends) : reads_(reads), answer_(std::move(answer)), ends_(ends) {
        acceptor_.async_accept(socket_, [this](boost::system::error_code error) {
            if (error) return;
            if (reads_ == Reads::Nothing) {
                Answer();
                return;
            }
            boost::asio::async_read_until(socket_, head_, "\r\n\r\n",
                                          [this](boost::system::error_code, std::size_t) { Answer(); });
        });
        thread_ = std::thread([this] { io_.run(); });
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer() {
        io_.stop();
        thread_.join();
    }

    [[nodiscard]] std::string Where() const { return fmt::format("127.0.0.1:{}", acceptor_.local_endpoint().port()); }

private:
    void Answer() {
        boost::asio::async_write(socket_, boost::asio::buffer(answer_), [this](boost::system::error_code, std::size_t) {
            if (ends_ == Ends::Reset) {
                boost::system::error_code ignored;
                socket_.set_option(boost::asio::socket_base::linger(true, 0), ignored);
                socket_.close(ignored);
                return;
            }
            socket_.async_read_some(boost::asio::buffer(sink_), [this](boost::system::error_code, std::size_t) {
                boost::system::error_code ignored;
                socket_.close(ignored);
            });
        });
    }

    Reads reads_;
    std::string answer_;
    Ends ends_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_{io_, {boost::asio::ip::address_v4::loopback(), 0}};
    boost::asio::ip::tcp::socket socket_{io_};
    boost::asio::streambuf head_;
    std::array<char, 4096> sink_{};
    std::thread thread_;
};

// The failures that depend on curl's own words, brought about by a real peer: the sentence is
// checked up to those words. (A reset while sending is seen by curl's read first, as a failure
// while receiving; the sentence for sending is checked apart from any peer.)
TEST_F(HttpClientTest, BrokenConnectionsAndAnswersAreWordedForTheUser) {
    TestHttpServer notGzip([](ServerExchange& exchange) -> awaitable<void> {
        const std::vector<HttpHeader> encoding = {{"Content-Encoding", "gzip"}};
        co_await exchange.WriteAsync(Answer(200, "OK", "plain text, not gzip", encoding));
    });
    const std::string plainAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    const RawPeer plain(RawPeer::Reads::Nothing, plainAnswer, RawPeer::Ends::WhenTheClientCloses);
    const RawPeer resetWhileAnswering(RawPeer::Reads::Head, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nthe start",
                                      RawPeer::Ends::Reset);

    HttpRequest tls = Get("https://" + plain.Where() + "/");
    HttpRequest compressed = Get(notGzip.Url("/"));
    compressed.Decompress = true;
    const std::string notGzipWhere = fmt::format("127.0.0.1:{}", notGzip.Port());
    const struct {
        const char* Name;
        HttpRequest Request;
        int Code;
        std::string Start;
    } cases[] = {
        {"TLS to a plain server", tls, 35, "Could not make a secure connection to " + plain.Where() + ": "},
        {"reset while receiving", Get("http://" + resetWhileAnswering.Where() + "/"), 56,
         "The connection to " + resetWhileAnswering.Where() + " failed while receiving the answer: "},
        {"a body that is not gzip", compressed, 61, "The answer of " + notGzipWhere + " could not be decompressed: "},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            (void)Run(FetchAsync(client, c.Request));
            ADD_FAILURE() << "no exception";
        } catch (const HttpException& e) {
            EXPECT_EQ(e.CurlCode(), c.Code) << e.what();
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with(c.Start)) << message;
            EXPECT_GT(message.size(), c.Start.size() + 1) << "curl's words are missing: " << message;
            EXPECT_TRUE(message.ends_with(".")) << message;
        }
    }
}

TEST_F(HttpClientTest, RequestsThatCannotBeSentAreRefusedBeforeAnyTraffic) {
    TestHttpServer server(Echo);
    const struct {
        const char* Method;
        const char* Name;
        const char* Value;
        std::optional<std::string> Body;
        const char* Message;
    } cases[] = {
        {"GET", "X-Evil", "a\r\nInjected: 1", std::nullopt, "The value of the header X-Evil holds a line break."},
        {"GET", "X-Evil", "a\nb", std::nullopt, "The value of the header X-Evil holds a line break."},
        {"GET", "Bad Name", "a", std::nullopt, "\"Bad Name\" is not an HTTP header name."},
        {"GET", "", "a", std::nullopt, "\"\" is not an HTTP header name."},
        {"GE T", "X-Ok", "a", std::nullopt, "\"GE T\" is not an HTTP method."},
        {"HEAD", "X-Ok", "a", std::string("body"), "A HEAD request cannot carry a body."},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        HttpRequest request = Get(server.Url("/"));
        request.Method = c.Method;
        request.Headers.Add(c.Name, c.Value);
        request.Body = c.Body;
        try {
            (void)Run(client.SendAsync(request, {}));
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    EXPECT_EQ(server.Accepts(), 0);
}

TEST_F(HttpClientTest, HeaderValuesMayHoldNoControlCharacterButTab) {
    TestHttpServer server(Echo);
    const struct {
        const char* Name;
        std::string Value;
        // The refusal's words after "The value of the header X-Value holds "; null: sent as it is.
        const char* Refusal;
    } cases[] = {
        {"tab", "a\tb", nullptr},
        {"space", "a b", nullptr},
        {"visible characters", "!\"#~", nullptr},
        {"bytes above 0x7F", "caf\xC3\xA9 \xFF", nullptr},
        {"NUL", std::string("a\0b", 3), "the control character U+0000"},
        {"start of heading", "a\x01", "the control character U+0001"},
        {"backspace", "a\bb", "the control character U+0008"},
        {"vertical tab", "a\vb", "the control character U+000B"},
        {"form feed", "a\fb", "the control character U+000C"},
        {"escape", "\x1B[31mred", "the control character U+001B"},
        {"unit separator", "a\x1F", "the control character U+001F"},
        {"DEL", "a\x7F", "the control character U+007F"},
        {"CR", "a\rb", "a line break"},
        {"LF", "a\nb", "a line break"},
        {"the first of two", "a\x02\r\n", "the control character U+0002"},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HttpRequest request = Get(server.Url("/"));
        request.Headers.Add("X-Value", c.Value);
        if (c.Refusal == nullptr) {
            EXPECT_EQ(Run(FetchAsync(client, request)).Head.StatusCode, 200);
            EXPECT_EQ(server.Requests().back().Headers.Get("X-Value"), c.Value);
            continue;
        }
        try {
            (void)Run(client.SendAsync(request, {}));
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), std::string("The value of the header X-Value holds ") + c.Refusal + ".");
        }
    }
    // Every control character but the tab, wherever it stands.
    for (int code = 0; code < 0x80; ++code) {
        if (code >= 0x20 && code < 0x7F) {
            continue;
        }
        HttpRequest request = Get(server.Url("/"));
        request.Headers.Add("X-Value", std::string("a") + static_cast<char>(code) + "b");
        if (code == '\t') {
            EXPECT_EQ(Run(FetchAsync(client, request)).Head.StatusCode, 200);
        } else {
            EXPECT_THROW((void)Run(client.SendAsync(request, {})), std::invalid_argument) << "code " << code;
        }
    }
    EXPECT_EQ(server.Requests().size(), 5U);
}

TEST_F(HttpClientTest, ConnectionLifetimeMustBePositive) {
    HttpClientOptions options;
    options.MaxConnectionLifetime = 0s;
    EXPECT_THROW(HttpClient{options}, std::invalid_argument);
}

TEST_F(HttpClientTest, ThePoolMustKeepAtLeastOneConnection) {
    HttpClientOptions options;
    options.KeptConnections = 0;
    EXPECT_THROW(HttpClient{options}, std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::core::http
