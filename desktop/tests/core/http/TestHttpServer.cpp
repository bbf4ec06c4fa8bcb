#include "core/http/TestHttpServer.h"

#include "core/text/Text.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <openssl/ssl.h>

#include <array>
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace wrenhold::core::http::testing {

using boost::asio::awaitable;
using boost::asio::use_awaitable;
using boost::asio::ip::tcp;

void Signal::Raise() {
    {
        const std::lock_guard lock(mutex_);
        up_ = true;
    }
    raised_.notify_all();
}

bool Signal::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return raised_.wait_for(lock, limit, [this] { return up_; });
}

struct ServerConnection {
    ServerConnection(tcp::socket socket, boost::asio::ssl::context& ssl, bool tls)
        : Stream(std::move(socket), ssl), Tls(tls) {}

    awaitable<std::size_t> ReadSomeAsync(std::array<char, 4096>& buffer) {
        if (Tls) {
            co_return co_await Stream.async_read_some(boost::asio::buffer(buffer), use_awaitable);
        }
        co_return co_await Stream.next_layer().async_read_some(boost::asio::buffer(buffer), use_awaitable);
    }

    awaitable<void> WriteAsync(std::string_view bytes) {
        if (Tls) {
            co_await boost::asio::async_write(Stream, boost::asio::buffer(bytes), use_awaitable);
        } else {
            co_await boost::asio::async_write(Stream.next_layer(), boost::asio::buffer(bytes), use_awaitable);
        }
    }

    // Reads until the client ends the connection, and counts that.
    awaitable<void> WaitForCloseAsync() {
        std::array<char, 4096> buffer{};
        try {
            for (;;) {
                (void)co_await ReadSomeAsync(buffer);
            }
        } catch (const boost::system::system_error&) {
            MarkClosed();
        }
    }

    // The client starts the new handshake when it reads, and the server side of it runs inside a read
    // here. That read then waits for data that a client waiting for its answer never sends, so it is
    // ended once the handshake has had time enough.
    awaitable<void> RenegotiateAsync() {
        // A full handshake, in which the server shows its certificate again, rather than a resumed one.
        SSL_set_options(Stream.native_handle(), SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
        if (SSL_renegotiate(Stream.native_handle()) != 1) {
            throw std::runtime_error("OpenSSL could not start a renegotiation; it needs TLS 1.2.");
        }
        co_await Stream.async_handshake(boost::asio::ssl::stream_base::server, use_awaitable);
        boost::asio::steady_timer enough(co_await boost::asio::this_coro::executor, std::chrono::milliseconds(300));
        enough.async_wait([this](boost::system::error_code error) {
            if (!error) {
                Stream.next_layer().cancel();
            }
        });
        std::array<char, 4096> buffer{};
        try {
            const std::size_t count = co_await ReadSomeAsync(buffer);
            Pending.append(buffer.data(), count);
        } catch (const boost::system::system_error& e) {
            if (e.code() != boost::asio::error::operation_aborted) {
                throw;
            }
        }
        enough.cancel();
        if (SSL_renegotiate_pending(Stream.native_handle()) == 1) {
            throw std::runtime_error("The client did not take part in the renegotiation.");
        }
    }

    void MarkClosed() {
        if (!Closed) {
            Closed = true;
            ClientClosed();
        }
    }

    boost::asio::ssl::stream<tcp::socket> Stream;
    bool Tls;
    std::string Pending;
    bool Closed = false;
    std::function<void()> ClientClosed;
};

ServerExchange::ServerExchange(ServerConnection& connection, ServerRequest request, int numberOnConnection)
    : connection_(connection), request_(std::move(request)), numberOnConnection_(numberOnConnection) {}

awaitable<void> ServerExchange::WriteAsync(std::string_view bytes) { co_await connection_.WriteAsync(bytes); }

awaitable<void> ServerExchange::SleepAsync(std::chrono::milliseconds delay) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, delay);
    co_await timer.async_wait(use_awaitable);
}

awaitable<bool> ServerExchange::WaitForAsync(Signal& signal, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!signal.WaitFor(std::chrono::milliseconds(0))) {
        if (std::chrono::steady_clock::now() >= end) co_return false;
        co_await SleepAsync(std::chrono::milliseconds(5));
    }
    co_return true;
}

awaitable<void> ServerExchange::WaitForCloseAsync() { co_await connection_.WaitForCloseAsync(); }

awaitable<void> ServerExchange::RenegotiateAsync() { co_await connection_.RenegotiateAsync(); }

std::string Answer(int status, std::string_view reason, std::string_view body, const std::vector<HttpHeader>& headers) {
    std::string answer = fmt::format("HTTP/1.1 {} {}\r\n", status, reason);
    for (const HttpHeader& header : headers) {
        answer += fmt::format("{}: {}\r\n", header.Name, header.Value);
    }
    answer += fmt::format("Content-Length: {}\r\n\r\n", body.size());
    answer += body;
    return answer;
}

TestHttpServer::Handler Answering(int status, std::string reason, std::string body) {
    return [answer = Answer(status, reason, body)](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync(answer);
    };
}

// Declaration order matters for destruction: the I/O context goes first, with the coroutines it
// still holds, while the handler and the TLS context they use are still there.
struct TestHttpServer::State {
    Handler Serve;
    bool Tls = false;
    boost::asio::ssl::context Ssl{boost::asio::ssl::context::tls_server};
    std::atomic<int> Accepts{0};
    std::atomic<int> ClosedByClient{0};
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    std::vector<ServerRequest> Requests;
    boost::asio::io_context Io;
    tcp::acceptor Acceptor{Io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)};
    std::thread Thread;

    // Counters change outside the lock; taking it once keeps a waiter from missing the signal.
    void Notify() {
        { const std::lock_guard lock(Mutex); }
        Changed.notify_all();
    }

    awaitable<ServerRequest> ReadRequestAsync(ServerConnection& connection) {
        std::array<char, 4096> buffer{};
        std::size_t end = 0;
        while ((end = connection.Pending.find("\r\n\r\n")) == std::string::npos) {
            const std::size_t count = co_await connection.ReadSomeAsync(buffer);
            connection.Pending.append(buffer.data(), count);
        }
        const std::string head = connection.Pending.substr(0, end);
        connection.Pending.erase(0, end + 4);
        ServerRequest request;
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const std::size_t space = first.find(' ');
        request.Method = first.substr(0, space);
        request.Target = first.substr(space + 1, first.rfind(' ') - space - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                request.Headers.Add(line.substr(0, colon), std::string(text::Trim(std::string_view(line).substr(colon + 1))));
            }
        }
        const auto length =
            static_cast<std::size_t>(text::ParseDigits(request.Headers.Get("Content-Length").value_or("0")).value_or(0));
        while (connection.Pending.size() < length) {
            const std::size_t count = co_await connection.ReadSomeAsync(buffer);
            connection.Pending.append(buffer.data(), count);
        }
        request.Body = connection.Pending.substr(0, length);
        connection.Pending.erase(0, length);
        co_return request;
    }

    awaitable<void> ServeConnectionAsync(tcp::socket socket) {
        ServerConnection connection(std::move(socket), Ssl, Tls);
        connection.ClientClosed = [this] {
            ++ClosedByClient;
            Notify();
        };
        try {
            if (Tls) {
                co_await connection.Stream.async_handshake(boost::asio::ssl::stream_base::server, use_awaitable);
            }
        } catch (const boost::system::system_error&) {
            co_return;  // the client refused the certificate
        }
        for (int number = 1;; ++number) {
            std::optional<ServerRequest> request;
            try {
                request.emplace(co_await ReadRequestAsync(connection));
            } catch (const boost::system::system_error&) {
                connection.MarkClosed();
                co_return;
            }
            {
                const std::lock_guard lock(Mutex);
                Requests.push_back(*request);
            }
            Changed.notify_all();
            ServerExchange exchange(connection, std::move(*request), number);
            try {
                co_await Serve(exchange);
            } catch (const boost::system::system_error&) {
                co_return;  // the client went away while the answer was written
            }
            if (exchange.ClosesAfterwards() || connection.Closed) {
                co_return;
            }
        }
    }

    awaitable<void> AcceptAsync() {
        for (;;) {
            tcp::socket socket = co_await Acceptor.async_accept(use_awaitable);
            ++Accepts;
            boost::asio::co_spawn(Io, ServeConnectionAsync(std::move(socket)), boost::asio::detached);
        }
    }
};

TestHttpServer::TestHttpServer(Handler handler, std::optional<TestIdentity> tls, ServerTlsVersions versions)
    : state_(std::make_shared<State>()) {
    state_->Serve = std::move(handler);
    if (tls) {
        state_->Tls = true;
        state_->Ssl.use_certificate_chain(boost::asio::buffer(tls->CertificatePem));
        state_->Ssl.use_private_key(boost::asio::buffer(tls->KeyPem), boost::asio::ssl::context::pem);
    }
    if (versions == ServerTlsVersions::UpToTls12 &&
        SSL_CTX_set_max_proto_version(state_->Ssl.native_handle(), TLS1_2_VERSION) != 1) {
        throw std::runtime_error("OpenSSL could not limit the server to TLS 1.2.");
    }
    boost::asio::co_spawn(state_->Io, state_->AcceptAsync(), boost::asio::detached);
    state_->Thread = std::thread([state = state_.get()] { state->Io.run(); });
}

TestHttpServer::~TestHttpServer() {
    state_->Io.stop();
    state_->Thread.join();
}

void TestHttpServer::ChangeIdentity(const TestIdentity& tls) {
    // On the server's thread, which makes every connection's TLS state from the context.
    std::promise<void> changed;
    boost::asio::post(state_->Io, [&] {
        try {
            state_->Ssl.use_certificate_chain(boost::asio::buffer(tls.CertificatePem));
            state_->Ssl.use_private_key(boost::asio::buffer(tls.KeyPem), boost::asio::ssl::context::pem);
            changed.set_value();
        } catch (...) {
            changed.set_exception(std::current_exception());
        }
    });
    changed.get_future().get();
}

std::uint16_t TestHttpServer::Port() const { return state_->Acceptor.local_endpoint().port(); }

std::string TestHttpServer::Url(std::string_view path, std::string_view host) const {
    return fmt::format("{}://{}:{}{}", state_->Tls ? "https" : "http", host, Port(), path);
}

int TestHttpServer::Accepts() const noexcept { return state_->Accepts; }

int TestHttpServer::ClosedByClient() const noexcept { return state_->ClosedByClient; }

std::vector<ServerRequest> TestHttpServer::Requests() const {
    const std::lock_guard lock(state_->Mutex);
    return state_->Requests;
}

bool TestHttpServer::WaitForRequest(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->Mutex);
    return state_->Changed.wait_for(lock, limit, [&] { return state_->Requests.size() >= count; });
}

bool TestHttpServer::WaitForClientCloses(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->Mutex);
    return state_->Changed.wait_for(lock, limit, [&] { return state_->ClosedByClient >= count; });
}

}  // namespace wrenhold::core::http::testing
