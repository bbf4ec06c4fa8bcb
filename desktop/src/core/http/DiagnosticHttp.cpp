#include "core/http/DiagnosticHttp.h"

#include "core/diagnostics/DiagnosticLog.h"
#include "core/http/AddressParts.h"
#include "core/http/HttpException.h"
#include "core/runtime/OperationCanceledException.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace wrenhold::core::http {
namespace {

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return std::llround(elapsed.count());
}

}  // namespace

std::string DiagnosticHttp::Where(std::string_view address) {
    if (const std::optional<AddressParts> parts = PartsOf(address)) return parts->Host + parts->Path;
    return std::string(address.substr(0, address.find('?')));
}

boost::asio::awaitable<FullResponse> DiagnosticHttp::SendAsync(const TimedHttpClient& client, HttpRequest request,
                                                               std::size_t maxBodyBytes, CancelToken token) {
    const auto start = std::chrono::steady_clock::now();
    const std::string method = request.Method;
    const std::string where = Where(request.Url);
    std::optional<FullResponse> response;
    try {
        response = co_await client.SendAsync(std::move(request), maxBodyBytes, token);
    } catch (const HttpException& failure) {
        if (!token.IsCancellationRequested()) {
            diagnostics::DiagnosticLog::Error(Area, fmt::format("{} {} after {} ms", method, where, MillisecondsSince(start)),
                                              failure);
        }
        throw;
    }
    diagnostics::DiagnosticLog::Write(
        Area, fmt::format("{} {} {} in {} ms", method, where, response->StatusCode(), MillisecondsSince(start)));
    co_return std::move(*response);
}

boost::asio::awaitable<HttpResponse> DiagnosticHttp::SendStreamingAsync(HttpClient& client, HttpRequest request,
                                                                        const RequestTimeLimit& limit) {
    const auto start = std::chrono::steady_clock::now();
    const std::string method = request.Method;
    const std::string where = Where(request.Url);
    std::optional<HttpResponse> response;
    try {
        try {
            response = co_await client.SendAsync(std::move(request), limit.Token());
        } catch (const OperationCanceledException&) {
            limit.Rethrow();
        }
    } catch (const HttpException& failure) {
        diagnostics::DiagnosticLog::Error(Area, fmt::format("{} {} after {} ms", method, where, MillisecondsSince(start)),
                                          failure);
        throw;
    }
    diagnostics::DiagnosticLog::Write(
        Area, fmt::format("{} {} {} in {} ms", method, where, response->StatusCode(), MillisecondsSince(start)));
    co_return std::move(*response);
}

}  // namespace wrenhold::core::http
