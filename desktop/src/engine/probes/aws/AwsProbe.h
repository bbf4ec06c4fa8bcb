#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/aws/AwsArn.h"
#include "engine/probes/aws/AwsCredentials.h"
#include "engine/probes/aws/AwsEndpoints.h"
#include "engine/probes/aws/IAwsReader.h"
#include "engine/project/CheckDetail.h"
#include "monitor/alerts/AlertFinding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core::http {
class HttpClient;
}

namespace wrenhold::ondrel {

// Checks an aws monitor's resource, named by its ARN: is the EC2 instance running with its status
// checks passing, is the RDS database in a serviceable state, does S3 answer in the bucket's
// region, how deep are the SQS queue and its dead-letter queue, is the Lambda function active and
// how many errors it had in the last hour. Crossed limits of a queue or a function are findings of
// the AWS resource rule.
//
// Without a credential factory (the desktop has none) every check says that AWS is not offered and
// nothing is sent. Safe for concurrent checks; it keeps nothing between them, and each check signs
// in afresh.
class AwsProbe final : public IOndrelProbe {
public:
    // The judgement of one resource that the reader found.
    struct Judged {
        bool Up = false;
        std::string Summary{};
        std::optional<std::string> Error{};  // the short error when not up
        std::optional<double> ResponseMs{};  // measured by the S3 judgement only
        std::vector<CheckDetail> Details{};
        std::vector<monitor::alerts::AlertFinding> Findings{};

        friend bool operator==(const Judged&, const Judged&) = default;
    };

    // `client` serves the S3 request and must outlive the probe; `endpoints` say where S3 answers.
    AwsProbe(AwsCredentialFactory credentials, std::unique_ptr<IAwsReader> reader, core::http::HttpClient& client,
             AwsEndpoints endpoints);

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // The judges: each gives none when the reader found nothing.
    [[nodiscard]] static std::optional<Judged> Instance(const AwsArn& arn, const std::optional<Ec2Found>& found);
    [[nodiscard]] static std::optional<Judged> Database(const AwsArn& arn, const std::optional<RdsFound>& found);
    // Asks S3's endpoint of the bucket's region, without credentials, whether it answers for the bucket.
    [[nodiscard]] boost::asio::awaitable<std::optional<Judged>> BucketAsync(const AwsArn& arn,
                                                                            std::optional<std::string> region,
                                                                            core::CancelToken cancel) const;
    [[nodiscard]] static std::optional<Judged> Queue(const AwsArn& arn, const OndrelMonitor& monitor,
                                                     const std::optional<SqsFound>& found);
    [[nodiscard]] static std::optional<Judged> Function(const AwsArn& arn, const OndrelMonitor& monitor,
                                                        const std::optional<LambdaFound>& found);

    // The permissions a sign-in needs to read a resource of the kind, for the denial's message.
    [[nodiscard]] static std::string Permissions(AwsResourceType type);
    // The count with thousands grouped by ",": 1234 gives "1,234".
    [[nodiscard]] static std::string Count(std::int64_t count);

private:
    [[nodiscard]] boost::asio::awaitable<std::optional<Judged>> ReadAndJudgeAsync(const AwsArn& arn,
                                                                                  const OndrelMonitor& monitor,
                                                                                  const AwsCredentials& credentials,
                                                                                  core::CancelToken cancel);

    AwsCredentialFactory credentials_;
    std::unique_ptr<IAwsReader> reader_;
    core::http::HttpClient& client_;
    AwsEndpoints endpoints_;
};

}  // namespace wrenhold::ondrel
