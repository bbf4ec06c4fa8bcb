#include "engine/probes/line/TextProtocol.h"

#include "core/http/TestCertificates.h"
#include "core/net/TrustStore.h"
#include "core/runtime/Async.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/line/LineFailures.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/probes/tls/CertificateLog.h"
#include "engine/project/OndrelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using core::http::CertificateProblems;
using core::http::testing::LeafSpec;
using core::http::testing::TrustedTestRoot;
using testing::LinePeer;
using testing::ScriptedLineServer;

// Every line until the server closes the connection.
boost::asio::awaitable<std::vector<std::string>> ReadLinesAsync(std::uint16_t port) {
    TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
    std::vector<std::string> lines;
    while (std::optional<std::string> line = co_await protocol.ReadLineAsync({})) {
        lines.push_back(std::move(*line));
    }
    co_return lines;
}

ScriptedLineServer::Script SendsAndCloses(std::vector<std::string> packets) {
    return [packets = std::move(packets)](LinePeer& peer) -> boost::asio::awaitable<void> {
        for (const std::string& packet : packets) {
            co_await peer.SendAsync(packet);
            co_await core::DelayAsync(5ms, {});
        }
    };
}

class TextProtocolTest : public ::testing::Test {
protected:
    core::Runtime runtime_;
};

TEST_F(TextProtocolTest, ReadsLinesByTheirLineFeedWithoutTheirLineEnds) {
    struct Case {
        std::vector<std::string> Packets;
        std::vector<std::string> Lines;
    };
    const std::string almostLong(8000, 'x');
    for (const Case& c : std::vector<Case>{
             {{"one\r\ntwo\r\n"}, {"one", "two"}},
             {{"bare\nend\r\r\n"}, {"bare", "end"}},
             {{"first\r\nlast without end"}, {"first", "last without end"}},
             {{"last\r"}, {"last"}},
             {{almostLong, "\r\n"}, {almostLong}},
             {{"caf\xE9\r\n"}, {"caf\xEF\xBF\xBD"}},
             {{""}, {}},
         }) {
        ScriptedLineServer server(SendsAndCloses(c.Packets));
        EXPECT_EQ(runtime_.RunSync(ReadLinesAsync(server.Port())), c.Lines) << c.Packets.front();
    }
}

TEST_F(TextProtocolTest, TwoLinesOfOnePacketNeedOneRead) {
    testing::ScriptedLineServer server([](LinePeer& peer) -> boost::asio::awaitable<void> {
        co_await peer.SendAsync("one\r\ntwo\r\n");
        co_await peer.WaitForCloseAsync();
    });
    auto read = [](std::uint16_t port) -> boost::asio::awaitable<std::vector<std::string>> {
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
        std::vector<std::string> lines;
        lines.push_back(*co_await protocol.ReadLineAsync({}));
        // The server sends nothing more and keeps the connection open: a second network read would
        // never end, so the second line must come from what the first read brought.
        core::CancelSource limit;
        limit.CancelAfter(2s);
        lines.push_back(*co_await protocol.ReadLineAsync(limit.Token()));
        co_return lines;
    };
    EXPECT_THAT(runtime_.RunSync(read(server.Port())), ::testing::ElementsAre("one", "two"));
}

TEST_F(TextProtocolTest, ALineOfMoreThan8KilobytesIsRefused) {
    ScriptedLineServer server([](LinePeer& peer) -> boost::asio::awaitable<void> {
        co_await peer.SendAsync(std::string(9000, 'x'));
        co_await peer.WaitForCloseAsync();
    });
    try {
        (void)runtime_.RunSync(ReadLinesAsync(server.Port()));
        FAIL() << "the long line was read";
    } catch (const OndrelException& error) {
        EXPECT_STREQ(error.what(), "The server sent a line longer than 8 KB, which is not a line in its protocol.");
    }
}

TEST_F(TextProtocolTest, ReadAllStopsAtItsLimit) {
    ScriptedLineServer server([](LinePeer& peer) -> boost::asio::awaitable<void> {
        co_await peer.SendAsync("head\r\n" + std::string(300000, 'd'));
    });
    auto read = [](std::uint16_t port) -> boost::asio::awaitable<std::pair<std::string, std::string>> {
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
        std::string head = *co_await protocol.ReadLineAsync({});
        co_return std::pair(std::move(head), co_await protocol.ReadAllAsync(262144, {}));
    };
    const auto [head, rest] = runtime_.RunSync(read(server.Port()));
    EXPECT_EQ(head, "head");
    EXPECT_EQ(rest, std::string(262144, 'd'));
}

TEST_F(TextProtocolTest, ALineThatWouldCarryAnotherCommandIsNotSent) {
    ScriptedLineServer server([](LinePeer& peer) -> boost::asio::awaitable<void> {
        while (co_await peer.ReadLineAsync()) {
        }
    });
    auto write = [](std::uint16_t port) -> boost::asio::awaitable<std::vector<std::string>> {
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, {}, {});
        std::vector<std::string> refusals;
        for (const std::string_view line : {std::string_view("USER a\r\nDELE 1"), std::string_view("USER a\nb"),
                                            std::string_view("USER a\rb"), std::string_view("USER a\0b", 8)}) {
            try {
                co_await protocol.WriteLineAsync(line, {});
            } catch (const OndrelException& error) {
                refusals.emplace_back(error.what());
            }
        }
        co_await protocol.WriteLineAsync("NOOP", {});
        co_return refusals;
    };
    const std::vector<std::string> refusals = runtime_.RunSync(write(server.Port()));
    EXPECT_THAT(refusals, ::testing::Each(std::string("A command held a line break or NUL character, so it was not sent.")));
    EXPECT_EQ(refusals.size(), 4U);
    for (int wait = 0; wait < 200 && server.Received().empty(); ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_THAT(server.Received(), ::testing::ElementsAre("NOOP"));
}

TEST_F(TextProtocolTest, AConnectionThatCannotBeOpenedIsAConnectFailure) {
    const std::uint16_t closedPort = testing::ClosedPort();
    try {
        (void)runtime_.RunSync(TextProtocol::ConnectAsync("127.0.0.1", closedPort, false, {}, {}));
        FAIL() << "connected";
    } catch (const LineConnectException& error) {
        EXPECT_STREQ(error.what(), "Connection refused");
    }
}

TEST_F(TextProtocolTest, EveryWaitEndsWhenTheTokenIsCancelled) {
    TrustedTestRoot root;
    const auto identity = root.Authority().Issue(LeafSpec{.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}});
    ScriptedLineServer silent([](LinePeer& peer) -> boost::asio::awaitable<void> { co_await peer.WaitForCloseAsync(); });
    ScriptedLineServer silentTls([](LinePeer& peer) -> boost::asio::awaitable<void> { co_await peer.WaitForCloseAsync(); },
                                 identity, true);
    const TextProtocolTls tls{.CaFile = root.CaFile()};
    enum class Wait { Read, Handshake, TlsRead };
    for (const Wait wait : {Wait::Read, Wait::Handshake, Wait::TlsRead}) {
        auto waiting = [&](core::CancelToken token) -> boost::asio::awaitable<void> {
            const std::uint16_t port = wait == Wait::TlsRead ? silentTls.Port() : silent.Port();
            TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, wait == Wait::TlsRead, tls, {});
            if (wait == Wait::Handshake) {
                co_await protocol.SecureAsync(token);
            } else {
                co_await protocol.ReadLineAsync(token);
            }
        };
        core::CancelSource source;
        source.CancelAfter(200ms);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(runtime_.RunSync(waiting(source.Token())), core::OperationCanceledException);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
}

class TextProtocolTlsTest : public TextProtocolTest {
protected:
    TrustedTestRoot root_;
    CertificateLog log_;
};

TEST_F(TextProtocolTlsTest, AnUpgradeDiscardsWhatCameBeforeItAndReadsThroughTls) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.SendAsync("220 ready\r\n");
            co_await peer.ReadLineAsync();
            co_await peer.SendAsync("220 go ahead\r\nplain text the client must never read\r\n");
            co_await peer.StartTlsAsync();
            co_await peer.SendAsync("250 secured\r\n");
            co_await peer.WaitForCloseAsync();
        },
        root_.Authority().Issue(LeafSpec{.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}}));
    auto upgrade = [&](std::uint16_t port) -> boost::asio::awaitable<std::vector<std::string>> {
        // Named, as GCC 12 destroys an aggregate made inside a co_await expression twice.
        const TextProtocolTls tls{.CaFile = root_.CaFile(), .Log = &log_};
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, tls, {});
        std::vector<std::string> lines;
        lines.push_back(*co_await protocol.ReadLineAsync({}));
        co_await protocol.WriteLineAsync("STARTTLS", {});
        lines.push_back(*co_await protocol.ReadLineAsync({}));
        // Let the plain line after the answer arrive before the handshake begins.
        co_await core::DelayAsync(100ms, {});
        co_await protocol.SecureAsync({});
        lines.push_back(*co_await protocol.ReadLineAsync({}));
        EXPECT_TRUE(protocol.Secure());
        EXPECT_EQ(protocol.Protocol(), "Tls13");
        EXPECT_TRUE(protocol.Certificate());
        EXPECT_EQ(protocol.Certificate()->Subject, "127.0.0.1");
        EXPECT_EQ(protocol.Certificate()->Errors, CertificateProblems::None);
        co_return lines;
    };
    EXPECT_THAT(runtime_.RunSync(upgrade(server.Port())), ::testing::ElementsAre("220 ready", "220 go ahead", "250 secured"));
    const std::optional<SeenCertificate> logged = log_.Get("127.0.0.1", server.Port());
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->Subject, "127.0.0.1");
}

TEST_F(TextProtocolTlsTest, EveryHandshakeVerifiesAgainstOneReadingOfTheSharedRoots) {
    // The "system" roots are the test root's file, never the machine's own.
    core::net::TrustStore roots(core::net::TrustSources{.File = root_.CaFile(), .Folder = {}});
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.StartTlsAsync();
            co_await peer.WaitForCloseAsync();
        },
        root_.Authority().Issue(LeafSpec{.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}}));
    auto handshake = [&](std::uint16_t port) -> boost::asio::awaitable<std::optional<SeenCertificate>> {
        const TextProtocolTls tls{.Roots = &roots};
        TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, true, tls, {});
        co_return protocol.Certificate();
    };
    for (int i = 0; i < 2; ++i) {
        const std::optional<SeenCertificate> seen = runtime_.RunSync(handshake(server.Port()));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->Errors, CertificateProblems::None);
    }
    EXPECT_EQ(roots.Loads(), 1U);
}

TEST_F(TextProtocolTlsTest, ACertificateForAnotherNameIsRefusedUnlessTrustedAndKeptEitherWay) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.StartTlsAsync();
            co_await peer.SendAsync("hello\r\n");
            co_await peer.WaitForCloseAsync();
        },
        root_.Authority().Issue(LeafSpec{.CommonName = "elsewhere", .DnsNames = {"elsewhere.test"}, .IpAddresses = {}}));
    for (const bool trust : {false, true}) {
        auto handshake = [&](std::uint16_t port) -> boost::asio::awaitable<void> {
            const TextProtocolTls tls{.Trust = trust, .CaFile = root_.CaFile(), .Log = &log_};
            TextProtocol protocol = co_await TextProtocol::ConnectAsync("127.0.0.1", port, false, tls, {});
            try {
                co_await protocol.SecureAsync({});
                EXPECT_TRUE(trust) << "a certificate for another name was accepted";
                EXPECT_TRUE(protocol.Secure());
                EXPECT_EQ(co_await protocol.ReadLineAsync({}), "hello");
            } catch (const LineTlsException& error) {
                EXPECT_FALSE(trust);
                EXPECT_STREQ(error.what(), "The certificate is not valid: it is not for 127.0.0.1.");
                EXPECT_FALSE(protocol.Secure());
            }
            EXPECT_EQ(protocol.Certificate(), std::optional(log_.Get("127.0.0.1", port)));
            EXPECT_TRUE(protocol.Certificate() && protocol.Certificate()->Subject == "elsewhere");
            EXPECT_TRUE(protocol.Certificate() && protocol.Certificate()->Errors == CertificateProblems::NameMismatch);
        };
        runtime_.RunSync(handshake(server.Port()));
        const std::optional<SeenCertificate> logged = log_.Get("127.0.0.1", server.Port());
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->Errors, CertificateProblems::NameMismatch);
    }
}

TEST_F(TextProtocolTlsTest, NamesTheServerInTheHandshakeUnlessItIsAnAddress) {
    ScriptedLineServer server(
        [](LinePeer& peer) -> boost::asio::awaitable<void> {
            co_await peer.StartTlsAsync();
            co_await peer.WaitForCloseAsync();
        },
        root_.Authority().Issue(LeafSpec{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}}));
    const TextProtocolTls tls{.CaFile = root_.CaFile()};
    for (const char* host : {"localhost", "127.0.0.1"}) {
        TextProtocol protocol = runtime_.RunSync(TextProtocol::ConnectAsync(host, server.Port(), true, tls, {}));
        EXPECT_TRUE(protocol.Secure());
    }
    ASSERT_TRUE(server.WaitForScripts(5s));
    EXPECT_THAT(server.ServerNames(), ::testing::ElementsAre("localhost", ""));
}

TEST_F(TextProtocolTlsTest, AServerThatDoesNotSpeakTlsOrClosesFailsTheHandshakeByKind) {
    ScriptedLineServer plain([](LinePeer& peer) -> boost::asio::awaitable<void> {
        co_await peer.SendAsync("220 this is no TLS server at all\r\n");
        co_await peer.WaitForCloseAsync();
    });
    ScriptedLineServer closing([](LinePeer&) -> boost::asio::awaitable<void> { co_return; });
    const TextProtocolTls tls{.CaFile = root_.CaFile()};
    try {
        (void)runtime_.RunSync(TextProtocol::ConnectAsync("127.0.0.1", plain.Port(), true, tls, {}));
        FAIL() << "a plain server passed the handshake";
    } catch (const LineTlsException& error) {
        EXPECT_THAT(error.what(), ::testing::StartsWith("The server and this program agreed on no way to speak TLS ("));
    }
    try {
        (void)runtime_.RunSync(TextProtocol::ConnectAsync("127.0.0.1", closing.Port(), true, tls, {}));
        FAIL() << "a closed connection passed the handshake";
    } catch (const LineBrokenException& error) {
        EXPECT_STREQ(error.what(), "The server closed the connection during the TLS handshake.");
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
