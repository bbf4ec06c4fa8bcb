#pragma once

#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {

// Azure Resource Manager on loopback HTTPS, which also serves the addresses its resources name. Each
// request is answered by what the test set for its route, the method and the path as sent (query
// left out), such as "GET /subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop" or
// "GET /healthstatus". A route without an answer gets Resource Manager's 404 that names it.
class AzureFake {
public:
    explicit AzureFake(const core::http::testing::TestCertificateAuthority& authority);

    void Answer(const std::string& route, std::string answer);

    // "https://127.0.0.1:port", where Resource Manager and every address are asked.
    [[nodiscard]] std::string Base() const { return server_.Url(""); }
    // "127.0.0.1:port", as a resource names its host.
    [[nodiscard]] std::string Host() const;
    [[nodiscard]] std::vector<core::http::testing::ServerRequest> Requests() const { return server_.Requests(); }
    [[nodiscard]] std::vector<std::string> Routes() const;

    [[nodiscard]] static std::string RouteOf(const core::http::testing::ServerRequest& request);
    // The decoded value of the query field, or none.
    [[nodiscard]] static std::optional<std::string> Field(const core::http::testing::ServerRequest& request,
                                                          std::string_view name);

private:
    boost::asio::awaitable<void> ServeAsync(core::http::testing::ServerExchange& exchange);

    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    core::http::testing::TestHttpServer server_;
};

// A JSON answer of the status.
[[nodiscard]] std::string ArmJson(int status, std::string_view body);
// Resource Manager's error answer: {"error": {"code": ..., "message": ...}}.
[[nodiscard]] std::string ArmError(int status, std::string_view reason, std::string_view code, std::string_view message);

}  // namespace wrenhold::ondrel::testing
