#include "engine/probes/port/PortProbe.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/TcpTestServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/socket_base.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using boost::asio::ip::tcp;
using namespace std::chrono_literals;
using testing::TcpTestServer;

OndrelMonitor PortMonitor(std::uint16_t port, std::optional<std::string> expect = std::nullopt) {
    return OndrelMonitor{.Name = "service", .Kind = OndrelKind::Port, .Address = "127.0.0.1", .Port = port,
                         .Expect = std::move(expect)};
}

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

class PortProbeTest : public ::testing::Test {
protected:
    ProbeResult Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, std::chrono::system_clock::now(), std::move(cancel)));
    }

    static std::string Prefix(std::uint16_t port) { return fmt::format("Answered on port {} in ", port); }

    static std::string SaidDetail(const ProbeResult& result) {
        return result.Details && result.Details->size() == 1 && (*result.Details)[0].Name == "Said"
                   ? (*result.Details)[0].Value.value_or("(no value)")
                   : "(no Said detail)";
    }

    core::Runtime runtime_;
    PortProbe probe_;
};

TEST_F(PortProbeTest, ReadsAGreetingSplitAcrossTwoPackets) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> {
        co_await testing::WriteAsync(socket, "220 mail.test ESMTP");
        co_await testing::SleepAsync(300ms);
        co_await testing::WriteAsync(socket, " ready\r\n");
        co_await testing::WaitForCloseAsync(socket);
    });

    const ProbeResult result = Check(PortMonitor(server.Port(), "esmtp READY"));

    EXPECT_TRUE(result.Up);
    EXPECT_TRUE(result.Summary.starts_with(Prefix(server.Port()))) << result.Summary;
    EXPECT_TRUE(result.Summary.ends_with(" ms and said \"220 mail.test ESMTP ready\".")) << result.Summary;
    EXPECT_EQ(SaidDetail(result), "220 mail.test ESMTP ready");
    EXPECT_TRUE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Error.has_value());
    EXPECT_FALSE(result.Failed);
}

struct GreetingCase {
    const char* Name;
    std::string Sent;  // then the server closes the connection
    std::string Expect;
    bool Up;
    std::string Said;
    std::string SummaryEnd;
};

void PrintTo(const GreetingCase& c, std::ostream* out) { *out << c.Name; }

class PortGreetingTest : public PortProbeTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(PortGreetingTest, JudgesTheFirstLine) {
    const GreetingCase& c = GetParam();
    TcpTestServer server([sent = c.Sent](tcp::socket& socket) -> awaitable<void> {
        co_await testing::WriteAsync(socket, sent);
    });

    const ProbeResult result = Check(PortMonitor(server.Port(), c.Expect));

    EXPECT_EQ(result.Up, c.Up);
    EXPECT_EQ(SaidDetail(result), c.Said);
    EXPECT_TRUE(result.Summary.starts_with(Prefix(server.Port()))) << result.Summary;
    EXPECT_TRUE(result.Summary.ends_with(c.SummaryEnd)) << result.Summary;
    EXPECT_FALSE(result.Error.has_value());
    EXPECT_FALSE(result.Failed);
}

const std::string Long(1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Greetings, PortGreetingTest,
    ::testing::Values(
        GreetingCase{"SshIdentification", "SSH-2.0-OpenSSH_9.2p1 Debian\r\n", "SSH-2.0", true,
                     "SSH-2.0-OpenSSH_9.2p1 Debian", " and said \"SSH-2.0-OpenSSH_9.2p1 Debian\"."},
        GreetingCase{"OnlyTheFirstLineCounts", "SSH-2.0-Test\r\nwelcome\n", "welcome", false, "SSH-2.0-Test",
                     ", but said \"SSH-2.0-Test\", not \"welcome\"."},
        GreetingCase{"EndOfStreamWithoutLineFeed", "  hello there  ", "HELLO", true, "hello there",
                     " and said \"hello there\"."},
        GreetingCase{"NothingBeforeTheClose", "", "220", false, "nothing", ", but said nothing, not \"220\"."},
        GreetingCase{"BlankLine", " \r\n220 late\r\n", "220", false, "nothing", ", but said nothing, not \"220\"."},
        GreetingCase{"BytesBeyondAsciiBecomeQuestionMarks", "220 caf\xC3\xA9 ready\n", "caf", true,
                     "220 caf?? ready", " and said \"220 caf?? ready\"."},
        GreetingCase{"JudgedOnItsFirst1024Bytes", Long + "MARK\n", "MARK", false, Long,
                     fmt::format(", but said \"{}\", not \"MARK\".", Long)}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(PortProbeTest, ASilentServiceWithAnExpectIsDownAfterFiveSeconds) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> { co_await testing::WaitForCloseAsync(socket); });

    const auto start = std::chrono::steady_clock::now();
    const ProbeResult result = Check(PortMonitor(server.Port(), "SSH-2.0"));

    EXPECT_GE(Since(start), 4900ms);
    EXPECT_LT(Since(start), 8000ms);
    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Summary.starts_with(Prefix(server.Port()))) << result.Summary;
    EXPECT_TRUE(result.Summary.ends_with(", but said nothing, not \"SSH-2.0\".")) << result.Summary;
    EXPECT_EQ(SaidDetail(result), "nothing");
    EXPECT_FALSE(result.Failed);
}

TEST_F(PortProbeTest, ASilentServiceWithoutAnExpectIsUpAtOnce) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> { co_await testing::WaitForCloseAsync(socket); });

    const auto start = std::chrono::steady_clock::now();
    const ProbeResult result = Check(PortMonitor(server.Port()));

    EXPECT_LT(Since(start), 2000ms);
    EXPECT_TRUE(result.Up);
    EXPECT_TRUE(result.Summary.starts_with(Prefix(server.Port()))) << result.Summary;
    EXPECT_TRUE(result.Summary.ends_with(" ms.")) << result.Summary;
    EXPECT_TRUE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Details.has_value());
}

TEST_F(PortProbeTest, AClosedPortIsDownWithTheSystemsMessage) {
    const std::uint16_t port = testing::ClosedPort();

    const ProbeResult result = Check(PortMonitor(port, "SSH-2.0"));

    EXPECT_FALSE(result.Up);
    EXPECT_EQ(result.Summary, fmt::format("Could not connect to port {}. Connection refused.", port));
    EXPECT_EQ(result.Error, "Connection refused");
    EXPECT_FALSE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Details.has_value());
    EXPECT_FALSE(result.Failed);
}

TEST_F(PortProbeTest, TheCallersCancellationDuringTheGreetingPassesOn) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> { co_await testing::WaitForCloseAsync(socket); });
    core::CancelSource caller;
    caller.CancelAfter(300ms);

    const auto start = std::chrono::steady_clock::now();
    try {
        (void)Check(PortMonitor(server.Port(), "SSH-2.0"), caller.Token());
        ADD_FAILURE() << "the check ended without the cancellation";
    } catch (const core::OperationCanceledException& e) {
        EXPECT_TRUE(e.Token() == caller.Token());
    }
    EXPECT_LT(Since(start), 2000ms);
}

TEST_F(PortProbeTest, AResetWhileTheGreetingIsReadGoesToTheProber) {
    TcpTestServer server([](tcp::socket& socket) -> awaitable<void> {
        co_await testing::SleepAsync(100ms);
        socket.set_option(boost::asio::socket_base::linger(true, 0));
        socket.close();
    });

    EXPECT_THROW((void)Check(PortMonitor(server.Port(), "SSH-2.0")), boost::system::system_error);
}

}  // namespace
}  // namespace wrenhold::ondrel
