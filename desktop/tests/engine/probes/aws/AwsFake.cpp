#include "AwsFake.h"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include <chrono>

namespace wrenhold::ondrel::testing {

using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::ServerRequest;
using namespace std::chrono_literals;

AwsFake::AwsFake(const core::http::testing::TestCertificateAuthority& authority)
    : server_([this](ServerExchange& exchange) { return ServeAsync(exchange); },
              authority.Issue(LeafSpec{.CommonName = "localhost",
                                       .DnsNames = {"localhost"},
                                       .IpAddresses = {"127.0.0.1"},
                                       .NotBefore = -1h,
                                       .NotAfter = 24h,
                                       .SelfSigned = false})) {}

void AwsFake::Answer(const std::string& route, std::string answer) {
    const std::lock_guard lock(mutex_);
    answers_[route] = std::move(answer);
}

std::vector<std::string> AwsFake::Routes() const {
    std::vector<std::string> routes;
    for (const ServerRequest& request : Requests()) routes.push_back(RouteOf(request));
    return routes;
}

std::optional<std::string> AwsFake::Field(const ServerRequest& request, std::string_view name) {
    const auto target = boost::urls::parse_origin_form(request.Target);
    if (!target) return std::nullopt;
    for (const auto& field : target->params()) {
        if (field.key == name) return std::string(field.value);
    }
    return std::nullopt;
}

std::string AwsFake::RouteOf(const ServerRequest& request) {
    std::string service = "unsigned";
    if (const auto authorization = request.Headers.Get("Authorization")) {
        // Credential=KEY/DAY/REGION/SERVICE/aws4_request
        const std::size_t start = authorization->find("Credential=");
        const std::size_t end = authorization->find("/aws4_request");
        if (start != std::string::npos && end != std::string::npos) {
            const std::string scope = authorization->substr(start, end - start);
            service = scope.substr(scope.rfind('/') + 1);
        }
    }
    const auto action = Field(request, "Action");
    if (!action) {
        const auto target = boost::urls::parse_origin_form(request.Target);
        return fmt::format("{} {} {}", service, request.Method, target ? std::string(target->encoded_path()) : request.Target);
    }
    std::string route = service + " " + *action;
    for (const char* name : {"QueueName", "QueueUrl", "MetricName"}) {
        if (const auto value = Field(request, name)) route += " " + *value;
    }
    return route;
}

boost::asio::awaitable<void> AwsFake::ServeAsync(ServerExchange& exchange) {
    const std::string route = RouteOf(exchange.Request());
    std::optional<std::string> answer;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = answers_.find(route); found != answers_.end()) answer = found->second;
    }
    if (answer && answer->empty()) {
        co_await exchange.WaitForCloseAsync();
        co_return;
    }
    const std::string written = answer ? *answer : Xml(500, "<NoRoute>" + route + "</NoRoute>");
    co_await exchange.WriteAsync(written);
}

std::string Xml(int status, std::string_view body) {
    return core::http::testing::Answer(status, status < 300 ? "OK" : "Error", body, {{"Content-Type", "text/xml"}});
}

std::string QueryError(int status, std::string_view code, std::string_view message) {
    return Xml(status, fmt::format("<ErrorResponse><Error><Type>Sender</Type><Code>{}</Code><Message>{}</Message></Error>"
                                   "<RequestId>r-1</RequestId></ErrorResponse>",
                                   code, message));
}

std::string Ec2Error(int status, std::string_view code, std::string_view message) {
    return Xml(status, fmt::format("<Response><Errors><Error><Code>{}</Code><Message>{}</Message></Error></Errors>"
                                   "<RequestID>r-1</RequestID></Response>",
                                   code, message));
}

std::string Json(int status, std::string_view body, std::string_view errorType) {
    std::vector<core::http::HttpHeader> headers{{"Content-Type", "application/json"}};
    if (!errorType.empty()) headers.push_back({"X-Amzn-ErrorType", std::string(errorType)});
    return core::http::testing::Answer(status, status < 300 ? "OK" : "Error", body, headers);
}

}  // namespace wrenhold::ondrel::testing
