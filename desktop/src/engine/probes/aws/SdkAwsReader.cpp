#include "engine/probes/aws/SdkAwsReader.h"

#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"
#include "engine/probes/aws/AwsArn.h"
#include "engine/probes/aws/AwsErrors.h"
#include "engine/probes/aws/AwsServiceClient.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <date/date.h>
#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>
#include <utility>

namespace wrenhold::ondrel {
namespace {

// The codes by which AWS refuses a sign-in or a call, whatever the status.
constexpr std::array<std::string_view, 8> DeniedCodes{
    "AuthFailure",         "AccessDenied",          "AccessDeniedException", "ExpiredToken",
    "ExpiredTokenException", "InvalidClientTokenId", "SignatureDoesNotMatch", "UnauthorizedOperation"};

bool IsDenied(const AwsServiceException& error) {
    if (error.StatusCode() == 401 || error.StatusCode() == 403) return true;
    for (const std::string_view code : DeniedCodes) {
        if (error.Code() == code) return true;
    }
    return false;
}

// Awaits the read and turns its errors into what the probe tells apart: none for the operation's
// "does not exist" (tested first, so that it holds even with a status of 403), AwsDeniedException for
// a refused sign-in or call, and every other failure unchanged.
template <typename T, typename NotFound>
boost::asio::awaitable<std::optional<T>> Call(boost::asio::awaitable<std::optional<T>> read, NotFound notFound) {
    try {
        co_return co_await std::move(read);
    } catch (const AwsServiceException& error) {
        if (notFound(error)) co_return std::nullopt;
        if (IsDenied(error)) throw AwsDeniedException(error.Code() + ": " + error.AwsMessage());
        throw;
    }
}

// The text of the element at the path below the node; empty when any step is missing.
std::string Text(pugi::xml_node node, std::initializer_list<const char*> path) {
    for (const char* name : path) node = node.child(name);
    return node.child_value();
}

// A count as SQS writes it: white space around it and a leading sign allowed; 0 when it is missing
// or not a whole number.
std::int64_t Count(std::string_view text) {
    text = text::Trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

double Number(std::string_view text) {
    text = text::Trim(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The queue attributes of a GetQueueAttributes answer, by name.
std::string Attribute(const pugi::xml_document& answer, std::string_view name) {
    const pugi::xml_node result = answer.document_element().child("GetQueueAttributesResult");
    for (const pugi::xml_node attribute : result.children("Attribute")) {
        if (name == attribute.child_value("Name")) return attribute.child_value("Value");
    }
    return {};
}

boost::asio::awaitable<std::optional<Ec2Found>> ReadInstanceAsync(AwsServiceClient ec2, std::string instanceId,
                                                                  core::CancelToken cancel) {
    AwsServiceClient::Fields fields{{"InstanceId.1", std::move(instanceId)}, {"IncludeAllInstances", "true"}};
    const pugi::xml_document answer =
        co_await ec2.QueryAsync("DescribeInstanceStatus", "2016-11-15", std::move(fields), cancel);
    const pugi::xml_node item = answer.document_element().child("instanceStatusSet").child("item");
    if (!item) co_return std::nullopt;
    co_return Ec2Found{Text(item, {"instanceState", "name"}), Text(item, {"instanceStatus", "status"}),
                       Text(item, {"systemStatus", "status"})};
}

boost::asio::awaitable<std::optional<RdsFound>> ReadDatabaseAsync(AwsServiceClient rds, std::string identifier,
                                                                  core::CancelToken cancel) {
    AwsServiceClient::Fields fields{{"DBInstanceIdentifier", std::move(identifier)}};
    const pugi::xml_document answer = co_await rds.QueryAsync("DescribeDBInstances", "2014-10-31", std::move(fields), cancel);
    const pugi::xml_node instance =
        answer.document_element().child("DescribeDBInstancesResult").child("DBInstances").child("DBInstance");
    if (!instance) co_return std::nullopt;
    RdsFound found{Text(instance, {"DBInstanceStatus"}), Text(instance, {"Engine"}), std::nullopt};
    if (const pugi::xml_node endpoint = instance.child("Endpoint")) {
        found.Endpoint = Text(endpoint, {"Address"}) + ":" + Text(endpoint, {"Port"});
    }
    co_return found;
}

boost::asio::awaitable<std::optional<std::string>> ReadBucketRegionAsync(AwsServiceClient s3, std::string bucket,
                                                                         core::CancelToken cancel) {
    std::string path = "/" + text::PercentEncode(bucket) + "?location";
    const std::string body = co_await s3.GetAsync(std::move(path), cancel);
    const pugi::xml_document answer = s3.ReadXml(body);
    // Buckets of us-east-1 have no location constraint; "EU" is the old name of eu-west-1.
    const std::string location(text::Trim(answer.document_element().child_value()));
    if (location.empty()) co_return "us-east-1";
    if (location == "EU") co_return "eu-west-1";
    co_return location;
}

// The URL of the named queue of the account, and its attributes with these names.
boost::asio::awaitable<pugi::xml_document> QueueAttributesAsync(const AwsServiceClient& sqs, std::string name,
                                                                std::string account,
                                                                std::vector<std::string> attributes,
                                                                core::CancelToken cancel) {
    constexpr std::string_view version = "2012-11-05";
    AwsServiceClient::Fields lookUp{{"QueueName", std::move(name)}, {"QueueOwnerAWSAccountId", std::move(account)}};
    const pugi::xml_document located = co_await sqs.QueryAsync("GetQueueUrl", version, std::move(lookUp), cancel);
    const std::string url = Text(located.document_element(), {"GetQueueUrlResult", "QueueUrl"});
    if (url.empty()) throw AwsException("SQS gave no address for the queue. Try again later.");

    // The queue is named by its address in the query of a call to the region's own endpoint, never
    // called at the address SQS gave, so that no answer can send a signed request elsewhere.
    AwsServiceClient::Fields fields{{"QueueUrl", url}};
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        fields.emplace_back(fmt::format("AttributeName.{}", i + 1), std::move(attributes[i]));
    }
    co_return co_await sqs.QueryAsync("GetQueueAttributes", version, std::move(fields), cancel);
}

bool IsNoSuchQueue(const AwsServiceException& error) {
    return error.Code() == "QueueDoesNotExist" || error.Code() == "AWS.SimpleQueueService.NonExistentQueue";
}

// The messages waiting in the dead-letter queue, or none when it no longer exists: a deleted
// dead-letter queue leaves the watched queue itself readable.
boost::asio::awaitable<std::optional<std::int64_t>> DeadLettersAsync(const AwsServiceClient& sqs, const AwsArn& queue,
                                                                     core::CancelToken cancel) {
    std::vector<std::string> waiting{"ApproximateNumberOfMessages"};
    try {
        const pugi::xml_document dead =
            co_await QueueAttributesAsync(sqs, queue.Name, queue.Account, std::move(waiting), cancel);
        co_return Count(Attribute(dead, "ApproximateNumberOfMessages"));
    } catch (const AwsServiceException& error) {
        if (!IsNoSuchQueue(error)) throw;
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<SqsFound>> ReadQueueAsync(AwsServiceClient sqs, std::string account,
                                                               std::string queue, core::CancelToken cancel) {
    std::vector<std::string> names{"ApproximateNumberOfMessages", "ApproximateNumberOfMessagesNotVisible",
                                   "RedrivePolicy"};
    const pugi::xml_document attributes =
        co_await QueueAttributesAsync(sqs, std::move(queue), std::move(account), std::move(names), cancel);

    SqsFound found{Count(Attribute(attributes, "ApproximateNumberOfMessages")),
                   Count(Attribute(attributes, "ApproximateNumberOfMessagesNotVisible")), std::nullopt, std::nullopt};
    const std::string policy = Attribute(attributes, "RedrivePolicy");
    const std::optional<std::string> target = policy.empty() ? std::nullopt : SdkAwsReader::DeadLetterTarget(policy);
    if (!target) co_return found;

    const std::optional<AwsArn> deadLetters = AwsArn::Parse(*target);
    if (!deadLetters) {
        found.DeadLetterQueue = *target;
        co_return found;
    }
    found.DeadLetterQueue = deadLetters->Name;
    found.DeadLetters = co_await DeadLettersAsync(sqs, *deadLetters, cancel);
    co_return found;
}

// The sum of the function's metric over the hour up to now.
boost::asio::awaitable<double> SumAsync(const AwsServiceClient& cloudWatch, std::string_view metric,
                                        const std::string& functionName, core::CancelToken cancel) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    constexpr const char* iso = "%Y-%m-%dT%H:%M:%SZ";
    AwsServiceClient::Fields fields{{"Namespace", "AWS/Lambda"},
                                    {"MetricName", std::string(metric)},
                                    {"Dimensions.member.1.Name", "FunctionName"},
                                    {"Dimensions.member.1.Value", functionName},
                                    {"StartTime", date::format(iso, now - std::chrono::hours(1))},
                                    {"EndTime", date::format(iso, now)},
                                    {"Period", "3600"},
                                    {"Statistics.member.1", "Sum"}};
    const pugi::xml_document answer =
        co_await cloudWatch.QueryAsync("GetMetricStatistics", "2010-08-01", std::move(fields), cancel);
    double sum = 0;
    const pugi::xml_node points = answer.document_element().child("GetMetricStatisticsResult").child("Datapoints");
    for (const pugi::xml_node point : points.children("member")) sum += Number(point.child_value("Sum"));
    co_return sum;
}

std::string StringOf(const boost::json::object& object, std::string_view name) {
    const boost::json::value* member = object.if_contains(name);
    return member != nullptr && member->is_string() ? std::string(member->get_string()) : std::string();
}

boost::asio::awaitable<std::optional<LambdaFound>> ReadFunctionAsync(AwsServiceClient lambda,
                                                                     AwsServiceClient cloudWatch,
                                                                     std::string function, core::CancelToken cancel) {
    std::string path = "/2015-03-31/functions/" + text::PercentEncode(function) + "/configuration";
    const std::string body = co_await lambda.GetAsync(std::move(path), cancel);
    boost::json::value root;
    try {
        root = core::ParseJson(body, {});
    } catch (const core::JsonReadError&) {
        // Worded below, as an answer that is JSON but no object.
    }
    const boost::json::object* configuration = root.if_object();
    if (configuration == nullptr) throw AwsException("Lambda sent an answer that is not the JSON it sends. Try again later.");

    LambdaFound found{StringOf(*configuration, "State"), std::nullopt, StringOf(*configuration, "LastUpdateStatus")};
    if (const boost::json::value* reason = configuration->if_contains("StateReason"); reason && reason->is_string()) {
        found.StateReason = std::string(reason->get_string());
    }
    // A qualified name (resize:prod) is measured by the function's own name.
    const std::string measured = function.substr(0, function.find(':'));
    found.Invocations = co_await SumAsync(cloudWatch, "Invocations", measured, cancel);
    found.Errors = co_await SumAsync(cloudWatch, "Errors", measured, cancel);
    found.Throttles = co_await SumAsync(cloudWatch, "Throttles", measured, cancel);
    co_return found;
}

}  // namespace

SdkAwsReader::SdkAwsReader(core::http::HttpClient& client, AwsEndpoints endpoints)
    : client_(client), endpoints_(std::move(endpoints)) {}

boost::asio::awaitable<std::optional<Ec2Found>> SdkAwsReader::InstanceAsync(const AwsCredentials& credentials,
                                                                            std::string region, std::string instanceId,
                                                                            core::CancelToken cancel) {
    AwsServiceClient ec2(client_, endpoints_, credentials, "ec2", std::move(region), "EC2");
    // One code covers both an unknown and a malformed id: InvalidInstanceID.NotFound, .Malformed.
    co_return co_await Call(ReadInstanceAsync(std::move(ec2), std::move(instanceId), cancel),
                            [](const AwsServiceException& e) { return e.Code().starts_with("InvalidInstanceID"); });
}

boost::asio::awaitable<std::optional<RdsFound>> SdkAwsReader::DatabaseAsync(const AwsCredentials& credentials,
                                                                            std::string region, std::string identifier,
                                                                            core::CancelToken cancel) {
    AwsServiceClient rds(client_, endpoints_, credentials, "rds", std::move(region), "RDS");
    co_return co_await Call(ReadDatabaseAsync(std::move(rds), std::move(identifier), cancel),
                            [](const AwsServiceException& e) { return e.Code() == "DBInstanceNotFound"; });
}

boost::asio::awaitable<std::optional<std::string>> SdkAwsReader::BucketRegionAsync(const AwsCredentials& credentials,
                                                                                  std::string bucket,
                                                                                  core::CancelToken cancel) {
    // GetBucketLocation answers in us-east-1 for a bucket of any region.
    AwsServiceClient s3(client_, endpoints_, credentials, "s3", "us-east-1", "S3");
    co_return co_await Call(ReadBucketRegionAsync(std::move(s3), std::move(bucket), cancel),
                            [](const AwsServiceException& e) { return e.Code() == "NoSuchBucket"; });
}

boost::asio::awaitable<std::optional<SqsFound>> SdkAwsReader::QueueAsync(const AwsCredentials& credentials,
                                                                        std::string region, std::string account,
                                                                        std::string queue, core::CancelToken cancel) {
    AwsServiceClient sqs(client_, endpoints_, credentials, "sqs", std::move(region), "SQS");
    co_return co_await Call(ReadQueueAsync(std::move(sqs), std::move(account), std::move(queue), cancel),
                            IsNoSuchQueue);
}

boost::asio::awaitable<std::optional<LambdaFound>> SdkAwsReader::FunctionAsync(const AwsCredentials& credentials,
                                                                              std::string region, std::string function,
                                                                              core::CancelToken cancel) {
    AwsServiceClient lambda(client_, endpoints_, credentials, "lambda", region, "Lambda");
    AwsServiceClient cloudWatch(client_, endpoints_, credentials, "monitoring", std::move(region), "CloudWatch");
    co_return co_await Call(
        ReadFunctionAsync(std::move(lambda), std::move(cloudWatch), std::move(function), cancel),
        [](const AwsServiceException& e) { return e.Code() == "ResourceNotFoundException"; });
}

std::optional<std::string> SdkAwsReader::DeadLetterTarget(std::string_view policy) {
    try {
        const boost::json::value root = core::ParseJson(policy, {});
        const boost::json::object* object = root.if_object();
        const boost::json::value* target = object == nullptr ? nullptr : object->if_contains("deadLetterTargetArn");
        if (target != nullptr && target->is_string()) return std::string(target->get_string());
    } catch (const core::JsonReadError&) {
        // A policy that is not JSON names no dead-letter queue.
    }
    return std::nullopt;
}

}  // namespace wrenhold::ondrel
