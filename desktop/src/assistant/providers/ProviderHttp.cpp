#include "assistant/providers/ProviderHttp.h"

#include "assistant/AssistantException.h"
#include "core/diagnostics/SecretScrubber.h"
#include "core/http/DiagnosticHttp.h"
#include "core/http/HttpAnswerTooLargeException.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

#include <boost/json/string.hpp>
#include <fmt/format.h>

#include <mutex>
#include <utility>

namespace wrenhold::assistant::providers {
namespace {

using core::http::HttpClient;
using core::http::HttpResponse;
using core::http::RequestTimeLimit;
using core::http::TimedHttpClient;

struct SharedClient {
    std::mutex Mutex;
    std::shared_ptr<HttpClient> Client = std::make_shared<HttpClient>();
    std::chrono::milliseconds Timeout = ProviderHttp::Timeout;
};

SharedClient& Shared() {
    // Made on the first provider request and kept for the life of the process.
    static SharedClient shared;
    return shared;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// The "message" string of an {"error": {"message": ...}} document, or none for any other text.
std::optional<std::string> ErrorObjectMessage(std::string_view body) {
    try {
        const boost::json::value root = core::ParseJson(body, {});
        const boost::json::object* object = root.if_object();
        const boost::json::value* error = object == nullptr ? nullptr : object->if_contains("error");
        const boost::json::object* details = error == nullptr ? nullptr : error->if_object();
        const boost::json::value* message = details == nullptr ? nullptr : details->if_contains("message");
        if (message != nullptr && message->is_string()) return std::string(message->get_string());
    } catch (const core::JsonReadError&) {
        // Not JSON, such as a gateway's HTML page: the whole body is the detail.
    }
    return std::nullopt;
}

std::string RefusalMessage(int status, std::string_view name, const std::string& detail) {
    switch (status) {
        case 401:
            return fmt::format("{} refused the key: {} Check it, and save it again.", name, detail);
        case 403:
            return fmt::format("{} would not allow this with the key: {} Check the key's permissions, and save it again if "
                               "you change them.",
                               name, detail);
        case 429:
            return fmt::format("{} is rate limiting this key. Wait a moment and ask again.", name);
        default:
            return fmt::format("{} said {}: {}", name, status, detail);
    }
}

}  // namespace

TimedHttpClient ProviderHttp::Client() {
    SharedClient& shared = Shared();
    const std::lock_guard lock(shared.Mutex);
    return TimedHttpClient(shared.Client, shared.Timeout);
}

void ProviderHttp::UseClient(std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout) {
    SharedClient& shared = Shared();
    const std::lock_guard lock(shared.Mutex);
    shared.Client = std::move(client);
    shared.Timeout = timeout;
}

std::string ProviderHttp::Address(const AssistantSettings& settings, std::string_view path) {
    // Only the endpoint is judged here; the model is the caller's business.
    AssistantSettings endpoint = settings;
    endpoint.Model = "model";
    return endpoint.Checked().EndpointOrDefault() + std::string(path);
}

std::string ProviderHttp::KeyOf(std::string_view key, std::string_view name) {
    const std::string_view trimmed = text::Trim(key);
    if (trimmed.empty()) {
        throw AssistantException(fmt::format("The {} key is not saved. Save it with: wrenhold assistant setup", name));
    }
    return std::string(trimmed);
}

RequestTimeLimit ProviderHttp::StartLimit(std::string_view url, core::CancelToken caller) {
    return Client().StartLimit(url, std::move(caller));
}

boost::asio::awaitable<HttpResponse> ProviderHttp::SendAsync(core::http::HttpRequest request, std::string_view name,
                                                             std::string_view key, const RequestTimeLimit& limit) {
    const TimedHttpClient client = Client();
    HttpResponse response = co_await core::http::DiagnosticHttp::SendStreamingAsync(client.Client(), std::move(request), limit);
    const int status = response.StatusCode();
    if (status >= 200 && status <= 299) co_return response;
    std::optional<core::http::HttpBody> body;
    try {
        body = co_await response.ReadBodyAsync(MaxErrorBytes, limit.Token());
    } catch (const core::OperationCanceledException&) {
        limit.Rethrow();
    }
    // A longer body is cut: its detail is cut far shorter anyway.
    throw AssistantException(RefusalMessage(status, name, ErrorMessage(body->Bytes, key)));
}

boost::asio::awaitable<std::string> ProviderHttp::ReadAllAsync(HttpResponse& response, std::size_t maxBytes,
                                                               const RequestTimeLimit& limit) {
    std::optional<core::http::HttpBody> body;
    try {
        body = co_await response.ReadBodyAsync(maxBytes, limit.Token());
    } catch (const core::OperationCanceledException&) {
        limit.Rethrow();
    }
    if (body->Cut) throw core::http::HttpAnswerTooLargeException(limit.Host(), maxBytes);
    co_return std::move(body->Bytes);
}

boost::asio::awaitable<std::optional<core::http::SseEvent>> ProviderHttp::NextEventAsync(core::http::SseReader& reader,
                                                                                          const RequestTimeLimit& limit) {
    std::optional<core::http::SseEvent> event;
    try {
        event = co_await reader.NextAsync(limit.Token());
    } catch (const core::OperationCanceledException&) {
        limit.Rethrow();
    }
    co_return event;
}

std::string ProviderHttp::ErrorMessage(std::string_view body, std::string_view key) {
    std::string detail = ErrorObjectMessage(body).value_or(std::string(body));
    ReplaceAll(detail, key, "***");
    // The key as it is sent, without the white space around it.
    ReplaceAll(detail, text::Trim(key), "***");
    detail = std::string(text::Trim(core::diagnostics::SecretScrubber::Scrub(detail)));
    if (text::Utf16Length(detail) > MaxDetailLength) {
        detail = std::string(text::CutUtf16(detail, MaxDetailLength)) + "...";
    }
    return detail;
}

boost::json::value ProviderHttp::JsonValue(std::string_view text) {
    if (text::IsBlank(text)) return boost::json::object();
    try {
        return core::ParseJson(text, {});
    } catch (const core::JsonReadError&) {
        return boost::json::object();
    }
}

std::vector<Turn> ProviderHttp::Turns(const std::vector<AssistantMessage>& messages) {
    std::vector<Turn> turns;
    Turn current;
    for (const AssistantMessage& message : messages) {
        const bool alone = message.Role == AssistantRole::User || message.Role == AssistantRole::Assistant;
        if (!current.empty() && (alone || message.Role != current.front().Role)) {
            turns.push_back(std::move(current));
            current = Turn();
        }
        current.push_back(message);
    }
    if (!current.empty()) turns.push_back(std::move(current));
    return turns;
}

void ProviderHttp::SetJson(core::http::HttpRequest& request, const boost::json::object& document) {
    request.Body = core::WriteCompactJson(document);
    request.Headers.Add("Content-Type", "application/json; charset=utf-8");
}

std::string ProviderHttp::Outgoing(std::string_view text) { return core::diagnostics::SecretScrubber::Scrub(text); }

}  // namespace wrenhold::assistant::providers
