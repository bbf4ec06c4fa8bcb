#pragma once

#include "core/http/HttpHeaders.h"
#include "core/http/TestCertificates.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core::http::testing {

// A flag that one thread raises and another waits for.
class Signal {
public:
    void Raise();
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable raised_;
    bool up_ = false;
};

struct ServerRequest {
    std::string Method;
    std::string Target;
    HttpHeaders Headers;
    std::string Body;
};

struct ServerConnection;

// One request on a connection, as the server's handler answers it.
class ServerExchange {
public:
    ServerExchange(ServerConnection& connection, ServerRequest request, int numberOnConnection);

    [[nodiscard]] const ServerRequest& Request() const noexcept { return request_; }
    // 1 for the first request of its connection, 2 for the next one, and so on.
    [[nodiscard]] int NumberOnConnection() const noexcept { return numberOnConnection_; }
    // Writes raw bytes of the answer.
    [[nodiscard]] boost::asio::awaitable<void> WriteAsync(std::string_view bytes);
    [[nodiscard]] boost::asio::awaitable<void> SleepAsync(std::chrono::milliseconds delay);
    // Waits until the test raises the signal, for at most `limit`: false when it never did, so that a
    // client that waits for more of the answer before it hands on what came still gets an answer.
    [[nodiscard]] boost::asio::awaitable<bool> WaitForAsync(Signal& signal, std::chrono::milliseconds limit);
    // Waits until the client ends the connection.
    [[nodiscard]] boost::asio::awaitable<void> WaitForCloseAsync();
    // Asks the client for a new TLS handshake on this connection (TLS 1.2 only) and runs it. Throws
    // boost::system::system_error when the client refuses.
    [[nodiscard]] boost::asio::awaitable<void> RenegotiateAsync();
    // Ends the connection once the handler returns, instead of waiting for another request.
    void CloseAfterwards() noexcept { close_ = true; }
    [[nodiscard]] bool ClosesAfterwards() const noexcept { return close_; }

private:
    ServerConnection& connection_;
    ServerRequest request_;
    int numberOnConnection_;
    bool close_ = false;
};

// A complete HTTP/1.1 answer with a Content-Length.
[[nodiscard]] std::string Answer(int status, std::string_view reason, std::string_view body,
                                 const std::vector<HttpHeader>& headers = {});

// The TLS versions a server speaks.
enum class ServerTlsVersions { Any, UpToTls12 };

// An HTTP(S) server on 127.0.0.1 inside the test process, on a thread of its own. Each request is
// handed to the handler, which writes the answer itself; connections are kept for further requests
// until either side ends them.
class TestHttpServer {
public:
    using Handler = std::function<boost::asio::awaitable<void>(ServerExchange&)>;

    explicit TestHttpServer(Handler handler, std::optional<TestIdentity> tls = std::nullopt,
                            ServerTlsVersions versions = ServerTlsVersions::Any);
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;
    ~TestHttpServer();

    [[nodiscard]] std::uint16_t Port() const;
    // Shows this certificate from the next connection on; connections already made keep theirs.
    void ChangeIdentity(const TestIdentity& tls);
    // "http://127.0.0.1:port" and the path (or https, and the host given).
    [[nodiscard]] std::string Url(std::string_view path, std::string_view host = "127.0.0.1") const;

    // Connections accepted, and connections the client ended.
    [[nodiscard]] int Accepts() const noexcept;
    [[nodiscard]] int ClosedByClient() const noexcept;
    // Every request read so far, in order.
    [[nodiscard]] std::vector<ServerRequest> Requests() const;
    // Raised by each request as soon as it has been read, before the handler runs.
    [[nodiscard]] bool WaitForRequest(std::size_t count, std::chrono::milliseconds limit) const;
    // Waits until the client has ended `count` connections.
    [[nodiscard]] bool WaitForClientCloses(int count, std::chrono::milliseconds limit) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A handler that gives every request the same complete answer.
[[nodiscard]] TestHttpServer::Handler Answering(int status, std::string reason, std::string body);

}  // namespace wrenhold::core::http::testing
