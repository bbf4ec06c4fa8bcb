#include "CloudFake.h"

#include <boost/url/parse.hpp>

#include <chrono>

namespace wrenhold::ondrel::testing {

using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::ServerRequest;
using namespace std::chrono_literals;

CloudFake::CloudFake(const core::http::testing::TestCertificateAuthority& authority, RouteFunction routeOf,
                     UnansweredFunction unanswered)
    : routeOf_(routeOf),
      unanswered_(unanswered),
      server_([this](ServerExchange& exchange) { return ServeAsync(exchange); },
              authority.Issue(LeafSpec{.CommonName = "localhost",
                                       .DnsNames = {"localhost"},
                                       .IpAddresses = {"127.0.0.1"},
                                       .NotBefore = -1h,
                                       .NotAfter = 24h,
                                       .SelfSigned = false})) {}

void CloudFake::Answer(const std::string& route, std::string answer) {
    const std::lock_guard lock(mutex_);
    answers_[route] = std::move(answer);
}

std::vector<std::string> CloudFake::Routes() const {
    std::vector<std::string> routes;
    for (const ServerRequest& request : Requests()) routes.push_back(routeOf_(request));
    return routes;
}

std::optional<std::string> CloudFake::Field(const ServerRequest& request, std::string_view name) {
    const auto target = boost::urls::parse_origin_form(request.Target);
    if (!target) return std::nullopt;
    for (const auto& field : target->params()) {
        if (field.key == name) return std::string(field.value);
    }
    return std::nullopt;
}

boost::asio::awaitable<void> CloudFake::ServeAsync(ServerExchange& exchange) {
    const std::string route = routeOf_(exchange.Request());
    std::optional<std::string> answer;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = answers_.find(route); found != answers_.end()) answer = found->second;
    }
    if (answer && answer->empty()) {
        co_await exchange.WaitForCloseAsync();
        co_return;
    }
    const std::string written = answer ? *answer : unanswered_(route);
    co_await exchange.WriteAsync(written);
}

}  // namespace wrenhold::ondrel::testing
