#pragma once

#include "core/http/TimedHttpClient.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenhold::core::http {

// Sends the program's cloud requests (Azure, the assistant's providers) and writes one line per
// request to the diagnostics log under "Azure": method, host and path, status and time, never the
// query, a header or a body. It never judges the status, and results and failures reach the caller
// unchanged.
class DiagnosticHttp {
public:
    static constexpr std::string_view Area = "Azure";

    // Sends the request and reads the whole answer, of any status and at most `maxBodyBytes` long (see
    // TimedHttpClient::SendAsync), writing "GET host/path 200 in 12 ms". A request that fails
    // (HttpException, HttpTimeoutException and HttpAnswerTooLargeException among them) while the
    // caller has not cancelled writes "GET host/path after 12 ms failed: " and the failure, then fails
    // the same way; the caller's cancellation and any other failure pass on without a line.
    [[nodiscard]] static boost::asio::awaitable<FullResponse> SendAsync(const TimedHttpClient& client, HttpRequest request,
                                                                        std::size_t maxBodyBytes, CancelToken token);

    // Sends the request and completes as soon as the answer's headers have arrived, writing the same
    // line then; the body is the caller's to read under `limit`'s token (a streamed answer is read as
    // it arrives). Failures are logged and passed on as for SendAsync; running out of `limit` fails
    // with HttpTimeoutException.
    [[nodiscard]] static boost::asio::awaitable<HttpResponse> SendStreamingAsync(HttpClient& client, HttpRequest request,
                                                                                 const RequestTimeLimit& limit);

    // An address as the log shows it: an absolute address as its host and escaped path (no scheme,
    // user, port, query or fragment); anything else as its text up to the first "?".
    [[nodiscard]] static std::string Where(std::string_view address);
};

}  // namespace wrenhold::core::http
