#pragma once

#include "FakeProvider.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantSettings.h"
#include "assistant/IAssistantProvider.h"
#include "assistant/providers/ProviderHttp.h"
#include "core/http/HttpTesting.h"
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::assistant::testing {

// A key planted in error answers: it must never come out.
inline constexpr const char* PlantedKey = "sk-planted-Key-0123456789abcdef";

// A fake provider whose client the providers use for the test, with a short time limit; the
// process's own client comes back afterwards.
class ProviderTest : public ::testing::Test {
protected:
    explicit ProviderTest(FakeProvider::Certificate certificate = FakeProvider::Certificate::Trusted,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20))
        : provider_(certificate) {
        providers::ProviderHttp::UseClient(provider_.TrustingClient(), timeout);
    }
    ~ProviderTest() override {
        providers::ProviderHttp::UseClient(std::make_shared<core::http::HttpClient>(), providers::ProviderHttp::Timeout);
    }

    [[nodiscard]] AssistantSettings Settings(AssistantProvider which, std::string model) const {
        return AssistantSettings{which, provider_.BaseAddress(), std::move(model)};
    }

    FakeProvider provider_;
    core::Runtime runtime_;
};

// Collects the pieces of answer text with the time each arrived.
class TextPieces {
public:
    AssistantTextSink Sink() {
        return [this](std::string piece) -> boost::asio::awaitable<void> {
            const std::lock_guard lock(mutex_);
            pieces_.push_back(std::move(piece));
            times_.push_back(std::chrono::steady_clock::now());
            co_return;
        };
    }
    [[nodiscard]] std::vector<std::string> Pieces() const {
        const std::lock_guard lock(mutex_);
        return pieces_;
    }
    [[nodiscard]] std::vector<std::chrono::steady_clock::time_point> Times() const {
        const std::lock_guard lock(mutex_);
        return times_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> pieces_;
    std::vector<std::chrono::steady_clock::time_point> times_;
};

// The message of the AssistantException the work fails with; a failure of the test otherwise.
template <typename T>
std::string AssistantFailure(core::Runtime& runtime, boost::asio::awaitable<T> work) {
    try {
        (void)runtime.RunSync(std::move(work));
    } catch (const AssistantException& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another failure: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

}  // namespace wrenhold::assistant::testing

namespace wrenhold::assistant::testing {

// The header fields of a recorded request as "name: value", without the ones the HTTP client adds
// itself (Host, Content-Length).
inline std::vector<std::string> SentHeaders(const core::http::testing::ServerRequest& request) {
    std::vector<std::string> sent;
    for (const core::http::HttpHeader& header : request.Headers.Items()) {
        if (header.Name == "Host" || header.Name == "Content-Length") continue;
        sent.push_back(header.Name + ": " + header.Value);
    }
    return sent;
}

inline AssistantMessage UserMessage(std::string text, std::optional<std::vector<AssistantImage>> images = std::nullopt) {
    return AssistantMessage{AssistantRole::User, std::move(text), std::nullopt, std::nullopt, std::nullopt, std::move(images)};
}
inline AssistantMessage AssistantText(std::string text) {
    return AssistantMessage{AssistantRole::Assistant, std::move(text), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}
inline AssistantMessage ActionCall(std::string text, std::string id, std::string action, std::string arguments) {
    return AssistantMessage{AssistantRole::Action, std::move(text), std::move(id), std::move(action), std::move(arguments), std::nullopt};
}
inline AssistantMessage ActionResult(std::string id, std::string text) {
    return AssistantMessage{AssistantRole::Result, std::move(text), std::move(id), std::nullopt, std::nullopt, std::nullopt};
}

// An event stream's pieces, each sent after the delay.
inline ScriptedAnswer SlowStream(const std::vector<std::string>& pieces, std::chrono::milliseconds delay) {
    ScriptedAnswer answer;
    for (const std::string& piece : pieces) answer.Pieces.push_back({piece, delay});
    return answer;
}

}  // namespace wrenhold::assistant::testing
