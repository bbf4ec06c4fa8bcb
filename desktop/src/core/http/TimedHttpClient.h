#pragma once

#include "core/http/HttpClient.h"
#include "core/runtime/TimeLimit.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace wrenhold::core::http {

// A response whose body has been read in full.
struct FullResponse {
    ResponseHead Head;
    std::string Body;

    [[nodiscard]] int StatusCode() const noexcept { return Head.StatusCode; }
};

// The time limit of one request, linked to its caller's token. Every wait of the request (sending,
// reading the body) takes Token(); a wait that ends with OperationCanceledException is handed to
// Rethrow, which tells the caller's own cancellation from the limit.
class RequestTimeLimit {
public:
    // A limit of zero or less means none: the request is bounded by the caller's token alone.
    RequestTimeLimit(CancelToken caller, std::chrono::milliseconds limit, std::string host)
        : limit_(caller, limit), host_(std::move(host)) {}

    [[nodiscard]] CancelToken Token() const noexcept { return limit_.Token(); }
    // The host of the request, as its failures name it; empty when unknown.
    [[nodiscard]] const std::string& Host() const noexcept { return host_; }

    // Call only while handling the OperationCanceledException of a wait under Token(). Throws
    // OperationCanceledException carrying the caller's token when the caller cancelled,
    // HttpTimeoutException when the limit ran out, and the exception being handled otherwise.
    [[noreturn]] void Rethrow() const;

private:
    TimeLimit limit_;
    std::string host_;
};

// An HTTP client as a service keeps it: the client, which many services may share, and the time limit
// the service puts on each of its requests, from sending to the end of the body. Running over the
// limit fails the request with HttpTimeoutException; the caller's own cancellation still ends it with
// OperationCanceledException. Cheap to copy.
class TimedHttpClient {
public:
    // The client must not be null. A timeout of zero means no limit.
    TimedHttpClient(std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout);

    [[nodiscard]] HttpClient& Client() const noexcept { return *client_; }
    [[nodiscard]] std::chrono::milliseconds Timeout() const noexcept { return timeout_; }

    // The limit for one request to the address, for callers that read the body themselves.
    [[nodiscard]] RequestTimeLimit StartLimit(std::string_view url, CancelToken caller) const;

    // Sends the request and reads its body whole, which may be at most `maxBodyBytes` long: each use
    // names the most its answers can need, so that a server sending without end (or a wrong address
    // serving a large file) cannot fill the memory. Failures as for HttpClient::SendAsync and
    // HttpResponse::ReadBodyAsync, HttpTimeoutException, and HttpAnswerTooLargeException for a longer
    // body (whose rest is then dropped with its connection).
    [[nodiscard]] boost::asio::awaitable<FullResponse> SendAsync(HttpRequest request, std::size_t maxBodyBytes,
                                                                 CancelToken token) const;

private:
    std::shared_ptr<HttpClient> client_;
    std::chrono::milliseconds timeout_;
};

}  // namespace wrenhold::core::http
