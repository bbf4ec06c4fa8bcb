#include "FakeProvider.h"

#include <fmt/format.h>

namespace wrenhold::assistant::testing {
namespace {

using boost::asio::awaitable;
using core::http::testing::ServerExchange;

std::string ChunkOf(std::string_view bytes) { return fmt::format("{:x}\r\n{}\r\n", bytes.size(), bytes); }

}  // namespace

ScriptedAnswer JsonAnswer(int status, std::string body) {
    ScriptedAnswer answer;
    answer.Status = status;
    answer.Headers = {{"Content-Type", "application/json"}};
    answer.Pieces = {{std::move(body)}};
    return answer;
}

ScriptedAnswer StreamAnswer(std::vector<std::string> pieces) {
    ScriptedAnswer answer;
    for (std::string& piece : pieces) answer.Pieces.push_back({std::move(piece)});
    return answer;
}

FakeProvider::FakeProvider(Certificate certificate) {
    core::http::testing::LeafSpec leaf{.CommonName = "127.0.0.1", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}};
    leaf.SelfSigned = certificate == Certificate::Untrusted;
    std::shared_ptr<Scripts> scripts = scripts_;
    server_ = std::make_unique<core::http::testing::TestHttpServer>(
        [scripts](ServerExchange& exchange) -> awaitable<void> {
            const std::string& target = exchange.Request().Target;
            const Route route{exchange.Request().Method, target.substr(0, target.find('?'))};
            std::optional<ScriptedAnswer> answer;
            {
                const std::lock_guard lock(scripts->Mutex);
                auto found = scripts->Answers.find(route);
                if (found != scripts->Answers.end() && !found->second.empty()) {
                    answer = std::move(found->second.front());
                    found->second.pop_front();
                }
            }
            if (!answer) {
                co_await exchange.WriteAsync(core::http::testing::Answer(
                    404, "Not Found", fmt::format("no answer scripted for {} {}", route.first, route.second)));
                co_return;
            }
            std::string head = fmt::format("HTTP/1.1 {} Scripted\r\n", answer->Status);
            for (const core::http::HttpHeader& header : answer->Headers) head += fmt::format("{}: {}\r\n", header.Name, header.Value);
            co_await exchange.WriteAsync(head + "Transfer-Encoding: chunked\r\n\r\n");
            BodyTimes times;
            bool started = false;
            for (const ScriptPiece& piece : answer->Pieces) {
                if (piece.Delay.count() > 0) co_await exchange.SleepAsync(piece.Delay);
                if (piece.Bytes.empty()) continue;
                if (!started) times.First = std::chrono::steady_clock::now();
                started = true;
                const std::string chunk = ChunkOf(piece.Bytes);
                for (std::size_t i = 0; i < piece.Times; ++i) co_await exchange.WriteAsync(chunk);
                times.Last = std::chrono::steady_clock::now();
            }
            {
                const std::lock_guard lock(scripts->Mutex);
                scripts->Times = times;
            }
            if (answer->Hang) {
                co_await exchange.WaitForCloseAsync();
                co_return;
            }
            co_await exchange.WriteAsync("0\r\n\r\n");
        },
        root_.Authority().Issue(leaf));
}

void FakeProvider::Script(std::string method, std::string path, ScriptedAnswer answer) {
    const std::lock_guard lock(scripts_->Mutex);
    scripts_->Answers[{std::move(method), std::move(path)}].push_back(std::move(answer));
}

std::string FakeProvider::BaseAddress() const { return fmt::format("https://127.0.0.1:{}", server_->Port()); }

std::vector<core::http::testing::ServerRequest> FakeProvider::Requests() const { return server_->Requests(); }

bool FakeProvider::WaitForRequest(std::size_t count, std::chrono::milliseconds limit) const {
    return server_->WaitForRequest(count, limit);
}

FakeProvider::BodyTimes FakeProvider::LastBodyTimes() const {
    const std::lock_guard lock(scripts_->Mutex);
    return scripts_->Times;
}

std::shared_ptr<core::http::HttpClient> FakeProvider::TrustingClient() const {
    core::http::HttpClientOptions options;
    options.CaFile = root_.CaFile();
    return std::make_shared<core::http::HttpClient>(std::move(options));
}

}  // namespace wrenhold::assistant::testing
