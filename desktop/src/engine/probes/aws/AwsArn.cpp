#include "engine/probes/aws/AwsArn.h"

#include "core/text/Regex.h"
#include "core/text/Text.h"

namespace wrenhold::ondrel {
namespace {

// Matched ignoring case. Without Unicode classes \d takes ASCII digits only, as account ids are.
const text::Regex& Shape() {
    static const text::Regex shape(
        R"(^arn:(?:aws|aws-cn|aws-us-gov):(?<service>[a-z0-9]+):(?<region>[a-z0-9-]*):(?<account>\d*):(?<resource>.+)$)",
        text::RegexOptions::IgnoreCase);
    return shape;
}

// The resource's type and name by the service's rule for its resource part, or nothing.
std::optional<AwsArn> ByService(std::string_view service, std::string_view region, std::string_view account,
                                std::string_view resource) {
    // The resource prefixes are case-sensitive, unlike the rest of the ARN.
    if (service == "ec2") {
        constexpr std::string_view prefix = "instance/";
        if (!resource.starts_with("instance/i-")) return std::nullopt;
        return AwsArn{AwsResourceType::Ec2Instance, {}, {}, std::string(resource.substr(prefix.size()))};
    }
    if (service == "rds") {
        constexpr std::string_view prefix = "db:";
        if (!resource.starts_with(prefix)) return std::nullopt;
        return AwsArn{AwsResourceType::RdsInstance, {}, {}, std::string(resource.substr(prefix.size()))};
    }
    if (service == "s3") {
        // A bucket's ARN has neither region nor account; an object's (bucket/key) is not watched.
        if (!region.empty() || !account.empty() || resource.find('/') != std::string_view::npos) return std::nullopt;
        return AwsArn{AwsResourceType::S3Bucket, {}, {}, std::string(resource)};
    }
    if (service == "sqs") {
        if (resource.find_first_of(":/") != std::string_view::npos) return std::nullopt;
        return AwsArn{AwsResourceType::SqsQueue, {}, {}, std::string(resource)};
    }
    if (service == "lambda") {
        // Everything after the prefix, a version or alias after a further ":" included.
        constexpr std::string_view prefix = "function:";
        if (!resource.starts_with(prefix)) return std::nullopt;
        return AwsArn{AwsResourceType::LambdaFunction, {}, {}, std::string(resource.substr(prefix.size()))};
    }
    return std::nullopt;
}

}  // namespace

std::optional<AwsArn> AwsArn::Parse(std::string_view text) {
    const auto match = Shape().MatchWhole(text::Trim(text));
    if (!match) return std::nullopt;

    const std::string service = text::ToLower(match->Group("service").value_or(""));
    const std::string_view region = match->Group("region").value_or("");
    const std::string_view account = match->Group("account").value_or("");
    const std::string_view resource = match->Group("resource").value_or("");

    auto arn = ByService(service, region, account, resource);
    if (!arn || arn->Name.empty()) return std::nullopt;
    if (arn->Type != AwsResourceType::S3Bucket) {
        constexpr std::size_t accountDigits = 12;
        if (region.empty() || account.size() != accountDigits) return std::nullopt;
        arn->Region = region;
        arn->Account = account;
    }
    return arn;
}

std::string_view AwsArn::Words(AwsResourceType type) noexcept {
    switch (type) {
        case AwsResourceType::Ec2Instance: return "EC2 instance";
        case AwsResourceType::RdsInstance: return "RDS instance";
        case AwsResourceType::S3Bucket: return "S3 bucket";
        case AwsResourceType::SqsQueue: return "SQS queue";
        case AwsResourceType::LambdaFunction: break;
    }
    return "Lambda function";
}

std::string AwsArn::Short() const { return Region.empty() ? Name : Name + " in " + Region; }

}  // namespace wrenhold::ondrel
