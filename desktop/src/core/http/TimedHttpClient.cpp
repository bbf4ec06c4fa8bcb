#include "core/http/TimedHttpClient.h"

#include "core/http/AddressParts.h"
#include "core/http/HttpAnswerTooLargeException.h"
#include "core/http/HttpTimeoutException.h"
#include "core/runtime/OperationCanceledException.h"

#include <stdexcept>
#include <utility>

namespace wrenhold::core::http {

void RequestTimeLimit::Rethrow() const { limit_.Rethrow(HttpTimeoutException(host_, limit_.Limit())); }

TimedHttpClient::TimedHttpClient(std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : client_(std::move(client)), timeout_(timeout) {
    if (!client_) throw std::invalid_argument("client");
}

RequestTimeLimit TimedHttpClient::StartLimit(std::string_view url, CancelToken caller) const {
    const std::optional<AddressParts> parts = PartsOf(url);
    return RequestTimeLimit(std::move(caller), timeout_, parts ? parts->Host : std::string());
}

boost::asio::awaitable<FullResponse> TimedHttpClient::SendAsync(HttpRequest request, std::size_t maxBodyBytes,
                                                                CancelToken token) const {
    const RequestTimeLimit limit = StartLimit(request.Url, token);
    try {
        HttpResponse response = co_await client_->SendAsync(std::move(request), limit.Token());
        HttpBody body = co_await response.ReadBodyAsync(maxBodyBytes, limit.Token());
        if (body.Cut) throw HttpAnswerTooLargeException(limit.Host(), maxBodyBytes);
        co_return FullResponse{response.Head(), std::move(body.Bytes)};
    } catch (const OperationCanceledException&) {
        limit.Rethrow();
    }
}

}  // namespace wrenhold::core::http
