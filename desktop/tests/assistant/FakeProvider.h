#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpHeaders.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::assistant::testing {

// Bytes of an answer's body, sent after a pause, and sent again as many times as asked (so that a
// long body needs no memory of its length in the test).
struct ScriptPiece {
    std::string Bytes;
    std::chrono::milliseconds Delay{0};
    std::size_t Times = 1;
};

// One answer of the fake provider, written byte by byte as scripted.
struct ScriptedAnswer {
    int Status = 200;
    // Sent before the body's own Transfer-Encoding header.
    std::vector<core::http::HttpHeader> Headers = {{"Content-Type", "text/event-stream"}};
    // Each piece goes out as a chunk of its own, after its delay.
    std::vector<ScriptPiece> Pieces;
    // After the pieces the body never ends: the connection stays open until the client drops it.
    bool Hang = false;
};

// An answer of the status with a JSON body in one piece.
[[nodiscard]] ScriptedAnswer JsonAnswer(int status, std::string body);
// A 200 event stream of the pieces, each sent at once.
[[nodiscard]] ScriptedAnswer StreamAnswer(std::vector<std::string> pieces);

// A model provider over HTTPS on 127.0.0.1 inside the test process, on an ephemeral port, with a
// certificate made for this run. It serves "POST /v1/messages", "POST /v1/chat/completions" and
// "GET /v1/models" (with any query) from per-route scripts, answer after answer, and records every
// request. A request with no answer scripted for its route gets a 404 that says so.
class FakeProvider {
public:
    enum class Certificate { Trusted, Untrusted };

    explicit FakeProvider(Certificate certificate = Certificate::Trusted);

    // Queues the answer for the next request of the method and path (without its query).
    void Script(std::string method, std::string path, ScriptedAnswer answer);

    // "https://127.0.0.1:port", without a trailing "/".
    [[nodiscard]] std::string BaseAddress() const;
    [[nodiscard]] std::vector<core::http::testing::ServerRequest> Requests() const;
    [[nodiscard]] bool WaitForRequest(std::size_t count, std::chrono::milliseconds limit) const;

    // When the last answer's first and last body bytes were written.
    struct BodyTimes {
        std::chrono::steady_clock::time_point First;
        std::chrono::steady_clock::time_point Last;
    };
    [[nodiscard]] BodyTimes LastBodyTimes() const;

    // A client that trusts only this run's certificate authority (never the system's roots).
    [[nodiscard]] std::shared_ptr<core::http::HttpClient> TrustingClient() const;
    [[nodiscard]] std::filesystem::path CaFile() const { return root_.CaFile(); }

private:
    using Route = std::pair<std::string, std::string>;
    struct Scripts {
        std::mutex Mutex;
        std::map<Route, std::deque<ScriptedAnswer>> Answers;
        BodyTimes Times;
    };

    core::http::testing::TrustedTestRoot root_;
    std::shared_ptr<Scripts> scripts_ = std::make_shared<Scripts>();
    std::unique_ptr<core::http::testing::TestHttpServer> server_;
};

}  // namespace wrenhold::assistant::testing
