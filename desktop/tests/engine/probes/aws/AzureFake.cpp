#include "AzureFake.h"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

namespace wrenhold::ondrel::testing {

using core::http::testing::ServerRequest;

AzureFake::AzureFake(const core::http::testing::TestCertificateAuthority& authority)
    : CloudFake(authority, &AzureFake::RouteOf, [](const std::string& route) {
          return ArmError(404, "Not Found", "ResourceNotFound", "No route " + route + " here.");
      }) {}

std::string AzureFake::Host() const { return "127.0.0.1:" + std::to_string(Server().Port()); }

std::string AzureFake::RouteOf(const ServerRequest& request) {
    const auto target = boost::urls::parse_origin_form(request.Target);
    return request.Method + " " + (target ? std::string(target->encoded_path()) : request.Target);
}

std::string ArmJson(int status, std::string_view body) {
    return core::http::testing::Answer(status, status < 300 ? "OK" : "Error", body,
                                       {{"Content-Type", "application/json; charset=utf-8"}});
}

std::string ArmError(int status, std::string_view reason, std::string_view code, std::string_view message) {
    return core::http::testing::Answer(status, reason,
                                       fmt::format(R"({{"error":{{"code":"{}","message":"{}"}}}})", code, message),
                                       {{"Content-Type", "application/json; charset=utf-8"}});
}

}  // namespace wrenhold::ondrel::testing
