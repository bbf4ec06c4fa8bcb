#pragma once

#include "core/http/TestCertificates.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel::testing {

// The server's side of one connection, as a script drives it.
class LinePeer {
public:
    virtual ~LinePeer() = default;

    // Writes raw bytes: the script writes line ends itself.
    [[nodiscard]] virtual boost::asio::awaitable<void> SendAsync(std::string_view bytes) = 0;
    // The next line the client sent, without CR LF; none when the client has closed.
    [[nodiscard]] virtual boost::asio::awaitable<std::optional<std::string>> ReadLineAsync() = 0;
    // Answers the client's TLS handshake with the server's certificate.
    [[nodiscard]] virtual boost::asio::awaitable<void> StartTlsAsync() = 0;
    // Waits until the client ends the connection.
    [[nodiscard]] virtual boost::asio::awaitable<void> WaitForCloseAsync() = 0;

protected:
    LinePeer() = default;
    LinePeer(const LinePeer&) = default;
    LinePeer& operator=(const LinePeer&) = default;
};

// A line server on a loopback address (127.0.0.1 unless told) inside the test process that runs the
// test's script for each connection, on a thread of its own, and notes every line the clients sent.
// The connection closes when the script returns. With an identity, StartTlsAsync and implicit TLS
// show its certificate.
class ScriptedLineServer {
public:
    using Script = std::function<boost::asio::awaitable<void>(LinePeer&)>;

    explicit ScriptedLineServer(Script script,
                                std::optional<core::http::testing::TestIdentity> identity = std::nullopt,
                                bool implicitTls = false, std::string_view address = "127.0.0.1");
    ScriptedLineServer(const ScriptedLineServer&) = delete;
    ScriptedLineServer& operator=(const ScriptedLineServer&) = delete;
    ~ScriptedLineServer();

    [[nodiscard]] std::uint16_t Port() const;
    // Every line the clients sent so far, in order.
    [[nodiscard]] std::vector<std::string> Received() const;
    // What made a script stop early, such as a client that refused the certificate; empty when
    // every script ran to its end.
    [[nodiscard]] std::vector<std::string> Failures() const;
    // The server name each TLS handshake asked for, in order; empty for a handshake that named none.
    [[nodiscard]] std::vector<std::string> ServerNames() const;
    // Connections accepted so far.
    [[nodiscard]] int Connections() const;
    // Waits until the scripts of every connection accepted so far have ended, or the limit passes;
    // false when it passed.
    [[nodiscard]] bool WaitForScripts(std::chrono::milliseconds limit) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A server's part of a dialogue, step by step: "<" reads one line of the client, "<<" reads lines
// until the client closes, and any other step is sent as a line. The connection closes after the
// last step.
[[nodiscard]] ScriptedLineServer::Script Plays(std::vector<std::string> steps);

}  // namespace wrenhold::ondrel::testing
