#include "engine/probes/line/ScriptedLineServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace wrenhold::ondrel::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// What the server notes while it runs, read by the test's thread.
struct Notes {
    std::mutex Mutex;
    std::vector<std::string> Received;
    std::vector<std::string> Failures;
    std::vector<std::string> ServerNames;
    int Connections = 0;
    int Finished = 0;
    std::condition_variable Changed;
};

class Peer final : public LinePeer {
public:
    Peer(tcp::socket socket, Notes& notes, asio::ssl::context& ssl)
        : socket_(std::move(socket)), notes_(notes), ssl_(ssl) {}

    asio::awaitable<void> SendAsync(std::string_view bytes) override {
        if (tls_) {
            co_await asio::async_write(*tls_, asio::buffer(bytes), asio::use_awaitable);
        } else {
            co_await asio::async_write(socket_, asio::buffer(bytes), asio::use_awaitable);
        }
    }

    asio::awaitable<std::optional<std::string>> ReadLineAsync() override {
        try {
            const std::size_t length = tls_ ? co_await asio::async_read_until(*tls_, asio::dynamic_buffer(buffer_), '\n', asio::use_awaitable)
                                            : co_await asio::async_read_until(socket_, asio::dynamic_buffer(buffer_), '\n', asio::use_awaitable);
            std::string line = buffer_.substr(0, length);
            buffer_.erase(0, length);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            const std::lock_guard lock(notes_.Mutex);
            notes_.Received.push_back(line);
            co_return line;
        } catch (const boost::system::system_error&) {
            co_return std::nullopt;
        }
    }

    asio::awaitable<void> StartTlsAsync() override {
        buffer_.clear();
        tls_.emplace(socket_, ssl_);
        co_await tls_->async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
        const char* name = SSL_get_servername(tls_->native_handle(), TLSEXT_NAMETYPE_host_name);
        const std::lock_guard lock(notes_.Mutex);
        notes_.ServerNames.emplace_back(name == nullptr ? "" : name);
    }

    asio::awaitable<void> WaitForCloseAsync() override {
        std::array<char, 512> chunk{};
        try {
            for (;;) {
                if (tls_) {
                    co_await tls_->async_read_some(asio::buffer(chunk), asio::use_awaitable);
                } else {
                    co_await socket_.async_read_some(asio::buffer(chunk), asio::use_awaitable);
                }
            }
        } catch (const boost::system::system_error&) {
        }
    }

private:
    tcp::socket socket_;
    Notes& notes_;
    asio::ssl::context& ssl_;
    std::optional<asio::ssl::stream<tcp::socket&>> tls_;
    std::string buffer_;
};

}  // namespace

struct ScriptedLineServer::State {
    explicit State(std::string_view address) : Acceptor(Io, {asio::ip::make_address(address), 0}) {}

    Script Run;
    bool ImplicitTls = false;
    asio::io_context Io;
    asio::ssl::context Ssl{asio::ssl::context::tls_server};
    tcp::acceptor Acceptor;
    std::thread Thread;
    Notes Noted;

    asio::awaitable<void> AcceptAsync();
    asio::awaitable<void> ServeAsync(tcp::socket socket);
};

asio::awaitable<void> ScriptedLineServer::State::AcceptAsync() {
    for (;;) {
        tcp::socket socket = co_await Acceptor.async_accept(asio::use_awaitable);
        {
            const std::lock_guard lock(Noted.Mutex);
            ++Noted.Connections;
        }
        asio::co_spawn(Io, ServeAsync(std::move(socket)), asio::detached);
    }
}

asio::awaitable<void> ScriptedLineServer::State::ServeAsync(tcp::socket socket) {
    Peer peer(std::move(socket), Noted, Ssl);
    std::string failure;
    try {
        if (ImplicitTls) {
            co_await peer.StartTlsAsync();
        }
        co_await Run(peer);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    const std::lock_guard lock(Noted.Mutex);
    if (!failure.empty()) {
        Noted.Failures.push_back(std::move(failure));
    }
    ++Noted.Finished;
    Noted.Changed.notify_all();
}

ScriptedLineServer::ScriptedLineServer(Script script, std::optional<core::http::testing::TestIdentity> identity,
                                       bool implicitTls, std::string_view address)
    : state_(std::make_unique<State>(address)) {
    state_->Run = std::move(script);
    state_->ImplicitTls = implicitTls;
    if (identity) {
        state_->Ssl.use_certificate_chain(asio::buffer(identity->CertificatePem));
        state_->Ssl.use_private_key(asio::buffer(identity->KeyPem), asio::ssl::context::pem);
    }
    asio::co_spawn(state_->Io, state_->AcceptAsync(), asio::detached);
    state_->Thread = std::thread([state = state_.get()] { state->Io.run(); });
}

ScriptedLineServer::~ScriptedLineServer() {
    state_->Io.stop();
    state_->Thread.join();
}

std::uint16_t ScriptedLineServer::Port() const { return state_->Acceptor.local_endpoint().port(); }

std::vector<std::string> ScriptedLineServer::Received() const {
    const std::lock_guard lock(state_->Noted.Mutex);
    return state_->Noted.Received;
}

std::vector<std::string> ScriptedLineServer::Failures() const {
    const std::lock_guard lock(state_->Noted.Mutex);
    return state_->Noted.Failures;
}

bool ScriptedLineServer::WaitForScripts(std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->Noted.Mutex);
    return state_->Noted.Changed.wait_for(lock, limit, [this] { return state_->Noted.Finished == state_->Noted.Connections; });
}

std::vector<std::string> ScriptedLineServer::ServerNames() const {
    const std::lock_guard lock(state_->Noted.Mutex);
    return state_->Noted.ServerNames;
}

int ScriptedLineServer::Connections() const {
    const std::lock_guard lock(state_->Noted.Mutex);
    return state_->Noted.Connections;
}

ScriptedLineServer::Script Plays(std::vector<std::string> steps) {
    return [steps = std::move(steps)](LinePeer& peer) -> asio::awaitable<void> {
        for (const std::string& step : steps) {
            if (step == "<") {
                co_await peer.ReadLineAsync();
            } else if (step == "<<") {
                while (co_await peer.ReadLineAsync()) {
                }
            } else {
                co_await peer.SendAsync(step + "\r\n");
            }
        }
    };
}

}  // namespace wrenhold::ondrel::testing
