#pragma once

#include "core/http/TimedHttpClient.h"
#include "core/identity/ITokenCredential.h"

#include <boost/json/value.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core::azure {

// Reads Azure Resource Manager: one call sends one JSON request with a bearer token and gives the
// answer as a parsed JSON document. Every request goes through DiagnosticHttp, so the log shows it
// without its query. Keeps no per-call state: concurrent calls may share one client.
class AzureRestClient {
public:
    // How long a request of the process's shared client may take, as a platform client's default.
    static constexpr std::chrono::milliseconds SharedClientTimeout{std::chrono::seconds(100)};
    // The longest answer read. Resource Manager pages its lists, and a page of the largest of them is
    // a few megabytes; a longer answer fails with HttpAnswerTooLargeException.
    static constexpr std::size_t MaxAnswerBytes = 16 * 1024 * 1024;

    // The credential is required; without a client, the process's one shared client is used.
    explicit AzureRestClient(std::shared_ptr<identity::ITokenCredential> credential,
                             std::optional<http::TimedHttpClient> client = std::nullopt);

    // Sends `method` to the absolute address (query included, such as the API version) with a token
    // for exactly `scope` in the tenant (none: the credential's own), and `body`, when given, as
    // "application/json; charset=utf-8". Gives the parsed answer of a status 200 to 299, or none when
    // its body is blank. Fails with AzureRestException for any other status, with JsonReadError for a
    // successful answer that is not JSON, and otherwise with the credential's or the HTTP client's
    // failure unchanged.
    [[nodiscard]] boost::asio::awaitable<std::optional<boost::json::value>> SendAsync(
        std::string method, std::string address, std::string scope, std::optional<std::string> body,
        std::optional<std::string> tenantId, CancelToken token) const;

    // The detail of a failed answer: "<code>: <message>" from an Azure error object
    // {"error": {"code": ..., "message": ...}}, else the reason phrase, else "Unknown error".
    [[nodiscard]] static std::string ReadError(std::string_view body, std::string_view reasonPhrase);

private:
    std::shared_ptr<identity::ITokenCredential> credential_;
    http::TimedHttpClient client_;
};

}  // namespace wrenhold::core::azure
