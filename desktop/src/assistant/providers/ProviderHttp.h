#pragma once

#include "assistant/AssistantRecords.h"
#include "assistant/AssistantSettings.h"
#include "core/http/HttpClient.h"
#include "core/http/SseReader.h"
#include "core/http/TimedHttpClient.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::assistant::providers {

// Messages a provider writes together into its request.
using Turn = std::vector<AssistantMessage>;

// What the two provider clients share: the process's one HTTP client for every provider request,
// sending a request and wording a refused one, the JSON of request bodies, and grouping a
// conversation into turns.
class ProviderHttp {
public:
    // How long one provider request may take, from sending to the end of its answer.
    static constexpr std::chrono::milliseconds Timeout{std::chrono::minutes(10)};
    // The most of a refused request's body that is read for its detail (which is cut far shorter).
    static constexpr std::size_t MaxErrorBytes = 1024 * 1024;
    // The most a model list may be; a provider's list of every model it has is a few hundred KB.
    static constexpr std::size_t MaxListBytes = 16 * 1024 * 1024;
    // The longest detail of a provider's error shown, in UTF-16 units, before "...".
    static constexpr std::size_t MaxDetailLength = 400;

    // The process's client, made on first use and never destroyed, with the 10-minute limit.
    [[nodiscard]] static core::http::TimedHttpClient Client();
    // Replaces the process's client and its time limit from the next request on. Tests give one that
    // trusts only their own certificate authority, and a short limit.
    static void UseClient(std::shared_ptr<core::http::HttpClient> client, std::chrono::milliseconds timeout);

    // The base address of the settings joined with the path. Refuses, with the settings' own
    // AssistantException, any base address that is not a plain absolute https one, so that the key
    // travels nowhere else.
    [[nodiscard]] static std::string Address(const AssistantSettings& settings, std::string_view path);
    // The key without the white space around it. A blank key counts as none: AssistantException,
    // so that no empty key header ever goes out.
    [[nodiscard]] static std::string KeyOf(std::string_view key, std::string_view name);

    // Sends the request with the process's client and gives the response of a success status (200
    // to 299) as soon as its headers have arrived, its body unread. Any other status reads the body
    // (at most MaxErrorBytes) and fails with AssistantException naming the provider. Sending failures
    // pass on: HttpException, HttpTimeoutException when `limit` runs out, OperationCanceledException
    // when its caller cancels.
    [[nodiscard]] static boost::asio::awaitable<core::http::HttpResponse> SendAsync(core::http::HttpRequest request,
                                                                                    std::string_view name,
                                                                                    std::string_view key,
                                                                                    const core::http::RequestTimeLimit& limit);
    // The time limit of one request to the address, from the process's client.
    [[nodiscard]] static core::http::RequestTimeLimit StartLimit(std::string_view url, core::CancelToken caller);
    // The whole body, at most `maxBytes` (beyond: HttpAnswerTooLargeException), under the limit.
    [[nodiscard]] static boost::asio::awaitable<std::string> ReadAllAsync(core::http::HttpResponse& response,
                                                                          std::size_t maxBytes,
                                                                          const core::http::RequestTimeLimit& limit);
    // The next event of a streamed answer as soon as it has arrived, under the limit.
    [[nodiscard]] static boost::asio::awaitable<std::optional<core::http::SseEvent>> NextEventAsync(
        core::http::SseReader& reader, const core::http::RequestTimeLimit& limit);

    // The detail of a provider's error: the "message" of an {"error": {"message": ...}} body, else the
    // whole body; the key replaced by "***", scrubbed, trimmed and cut to MaxDetailLength and "...".
    [[nodiscard]] static std::string ErrorMessage(std::string_view body, std::string_view key);
    // A JSON text as a value to embed (an action's schema, a call's arguments): "{}" for blank text
    // and for text that is not JSON, so nothing of a bad text is sent.
    [[nodiscard]] static boost::json::value JsonValue(std::string_view text);
    // Every User and Assistant message a turn of its own; a run of Action messages one turn, and a
    // run of Result messages one turn.
    [[nodiscard]] static std::vector<Turn> Turns(const std::vector<AssistantMessage>& messages);
    // Makes the document the request's body, compact, and adds its Content-Type header
    // ("application/json; charset=utf-8") after the headers already there.
    static void SetJson(core::http::HttpRequest& request, const boost::json::object& document);
    // A text of the conversation as it may leave the process: through the secret scrubber.
    [[nodiscard]] static std::string Outgoing(std::string_view text);
};

}  // namespace wrenhold::assistant::providers
