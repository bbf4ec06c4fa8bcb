#pragma once

#include "engine/probes/aws/AwsEndpoints.h"
#include "engine/probes/aws/IAwsReader.h"

#include <string_view>

namespace wrenhold::core::http {
class HttpClient;
}

namespace wrenhold::ondrel {

// Reads the watched resources through AWS's own APIs, each call signed with the credentials given
// (see AwsServiceClient): EC2 DescribeInstanceStatus, RDS DescribeDBInstances, S3
// GetBucketLocation, SQS GetQueueUrl and GetQueueAttributes, Lambda GetFunctionConfiguration and
// CloudWatch GetMetricStatistics. Keeps nothing between reads; the calls of one read run one after
// another.
class SdkAwsReader final : public IAwsReader {
public:
    // `client` must outlive the reader.
    SdkAwsReader(core::http::HttpClient& client, AwsEndpoints endpoints);

    [[nodiscard]] boost::asio::awaitable<std::optional<Ec2Found>> InstanceAsync(const AwsCredentials& credentials,
                                                                                std::string region,
                                                                                std::string instanceId,
                                                                                core::CancelToken cancel) override;
    [[nodiscard]] boost::asio::awaitable<std::optional<RdsFound>> DatabaseAsync(const AwsCredentials& credentials,
                                                                               std::string region,
                                                                               std::string identifier,
                                                                               core::CancelToken cancel) override;
    [[nodiscard]] boost::asio::awaitable<std::optional<std::string>> BucketRegionAsync(const AwsCredentials& credentials,
                                                                                      std::string bucket,
                                                                                      core::CancelToken cancel) override;
    [[nodiscard]] boost::asio::awaitable<std::optional<SqsFound>> QueueAsync(const AwsCredentials& credentials,
                                                                            std::string region, std::string account,
                                                                            std::string queue,
                                                                            core::CancelToken cancel) override;
    [[nodiscard]] boost::asio::awaitable<std::optional<LambdaFound>> FunctionAsync(const AwsCredentials& credentials,
                                                                                  std::string region,
                                                                                  std::string function,
                                                                                  core::CancelToken cancel) override;

    // The dead-letter queue's ARN that a redrive policy names: the string "deadLetterTargetArn" of the
    // JSON object; none without it or when the policy is not JSON.
    [[nodiscard]] static std::optional<std::string> DeadLetterTarget(std::string_view policy);

private:
    core::http::HttpClient& client_;
    AwsEndpoints endpoints_;
};

}  // namespace wrenhold::ondrel
