#pragma once

#include "CloudFake.h"

#include <string>
#include <string_view>

namespace wrenhold::ondrel::testing {

// Azure Resource Manager on loopback HTTPS, which also serves the addresses its resources name. A
// request's route is the method and the path as sent (query left out), such as
// "GET /subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop" or "GET /healthstatus".
// A route without an answer gets Resource Manager's 404 that names it.
class AzureFake : public CloudFake {
public:
    explicit AzureFake(const core::http::testing::TestCertificateAuthority& authority);

    // "127.0.0.1:port", as a resource names its host.
    [[nodiscard]] std::string Host() const;

    [[nodiscard]] static std::string RouteOf(const core::http::testing::ServerRequest& request);
};

// A JSON answer of the status.
[[nodiscard]] std::string ArmJson(int status, std::string_view body);
// Resource Manager's error answer: {"error": {"code": ..., "message": ...}}.
[[nodiscard]] std::string ArmError(int status, std::string_view reason, std::string_view code, std::string_view message);

}  // namespace wrenhold::ondrel::testing
