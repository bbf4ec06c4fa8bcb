#pragma once

#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {

// AWS on loopback HTTPS, for every service and region at once. Each request is answered by what the
// test set for its route: the service named in its signature ("unsigned" without one), then the
// query's Action and the QueueName, QueueUrl and MetricName it names, or else the method and the
// path, such as "ec2 DescribeInstanceStatus", "sqs GetQueueUrl orders", "s3 GET /my-bucket" or
// "unsigned HEAD /my-bucket". A route without an answer gets a 500 that names it; an answer set to
// Silent is never given.
class AwsFake {
public:
    static constexpr const char* Silent = "";

    explicit AwsFake(const core::http::testing::TestCertificateAuthority& authority);

    void Answer(const std::string& route, std::string answer);

    // The address every service is asked at.
    [[nodiscard]] std::string Base() const { return server_.Url(""); }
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

// The XML answers and errors of the query services and S3.
[[nodiscard]] std::string Xml(int status, std::string_view body);
[[nodiscard]] std::string QueryError(int status, std::string_view code, std::string_view message);
[[nodiscard]] std::string Ec2Error(int status, std::string_view code, std::string_view message);
// A JSON answer, with the error type header when one is given.
[[nodiscard]] std::string Json(int status, std::string_view body, std::string_view errorType = {});

}  // namespace wrenhold::ondrel::testing
