#include "AwsFake.h"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

namespace wrenhold::ondrel::testing {

using core::http::testing::ServerRequest;

AwsFake::AwsFake(const core::http::testing::TestCertificateAuthority& authority)
    : CloudFake(authority, &AwsFake::RouteOf,
                [](const std::string& route) { return Xml(500, "<NoRoute>" + route + "</NoRoute>"); }) {}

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
