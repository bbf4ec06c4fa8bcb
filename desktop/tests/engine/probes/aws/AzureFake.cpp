#include "AzureFake.h"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include <chrono>

namespace wrenhold::ondrel::testing {

using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::ServerRequest;
using namespace std::chrono_literals;

AzureFake::AzureFake(const core::http::testing::TestCertificateAuthority& authority)
    : server_([this](ServerExchange& exchange) { return ServeAsync(exchange); },
              authority.Issue(LeafSpec{.CommonName = "localhost",
                                       .DnsNames = {"localhost"},
                                       .IpAddresses = {"127.0.0.1"},
                                       .NotBefore = -1h,
                                       .NotAfter = 24h,
                                       .SelfSigned = false})) {}

void AzureFake::Answer(const std::string& route, std::string answer) {
    const std::lock_guard lock(mutex_);
    answers_[route] = std::move(answer);
}

std::string AzureFake::Host() const { return "127.0.0.1:" + std::to_string(server_.Port()); }

std::vector<std::string> AzureFake::Routes() const {
    std::vector<std::string> routes;
    for (const ServerRequest& request : Requests()) routes.push_back(RouteOf(request));
    return routes;
}

std::string AzureFake::RouteOf(const ServerRequest& request) {
    const auto target = boost::urls::parse_origin_form(request.Target);
    return request.Method + " " + (target ? std::string(target->encoded_path()) : request.Target);
}

std::optional<std::string> AzureFake::Field(const ServerRequest& request, std::string_view name) {
    const auto target = boost::urls::parse_origin_form(request.Target);
    if (!target) return std::nullopt;
    for (const auto& field : target->params()) {
        if (field.key == name) return std::string(field.value);
    }
    return std::nullopt;
}

boost::asio::awaitable<void> AzureFake::ServeAsync(ServerExchange& exchange) {
    const std::string route = RouteOf(exchange.Request());
    std::optional<std::string> answer;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = answers_.find(route); found != answers_.end()) answer = found->second;
    }
    const std::string written =
        answer ? *answer : ArmError(404, "Not Found", "ResourceNotFound", "No route " + route + " here.");
    co_await exchange.WriteAsync(written);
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
