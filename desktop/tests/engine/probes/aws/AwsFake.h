#pragma once

#include "CloudFake.h"

#include <string>
#include <string_view>

namespace wrenhold::ondrel::testing {

// AWS on loopback HTTPS, for every service and region at once. A request's route is the service
// named in its signature ("unsigned" without one), then the query's Action and the QueueName,
// QueueUrl and MetricName it names, or else the method and the path, such as
// "ec2 DescribeInstanceStatus", "sqs GetQueueUrl orders", "s3 GET /my-bucket" or
// "unsigned HEAD /my-bucket". A route without an answer gets a 500 that names it.
class AwsFake : public CloudFake {
public:
    explicit AwsFake(const core::http::testing::TestCertificateAuthority& authority);

    [[nodiscard]] static std::string RouteOf(const core::http::testing::ServerRequest& request);
};

// The XML answers and errors of the query services and S3.
[[nodiscard]] std::string Xml(int status, std::string_view body);
[[nodiscard]] std::string QueryError(int status, std::string_view code, std::string_view message);
[[nodiscard]] std::string Ec2Error(int status, std::string_view code, std::string_view message);
// A JSON answer, with the error type header when one is given.
[[nodiscard]] std::string Json(int status, std::string_view body, std::string_view errorType = {});

}  // namespace wrenhold::ondrel::testing
