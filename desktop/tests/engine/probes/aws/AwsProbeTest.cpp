#include "engine/probes/aws/AwsProbe.h"

#include "AwsFake.h"
#include "core/http/HttpClient.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/aws/AwsErrors.h"
#include "engine/probes/aws/SdkAwsReader.h"
#include "engine/project/OndrelException.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using core::http::testing::ServerRequest;
using core::http::testing::TrustedTestRoot;
using testing::AwsFake;
using testing::DetailsOf;
using testing::Ec2Error;
using testing::Json;
using testing::QueryError;
using testing::Xml;
using namespace std::chrono_literals;

constexpr const char* KeyId = "AKIDTEST";
constexpr const char* Secret = "SecretKeyThatMustNotShow";
constexpr const char* Token = "SessionTokenThatMustNotShow";

awaitable<AwsCredentials> SignIn(const OndrelMonitor& /*monitor*/, core::CancelToken /*cancel*/) {
    co_return AwsCredentials{KeyId, core::Wiped<std::string>(std::string(Secret)),
                             core::Wiped<std::string>(std::string(Token))};
}

OndrelMonitor Aws(std::string arn) {
    return OndrelMonitor{.Name = "resource", .Kind = OndrelKind::Aws, .Address = std::move(arn)};
}

const std::string InstanceArn = "arn:aws:ec2:eu-west-1:123456789012:instance/i-0abc12";
const std::string DatabaseArn = "arn:aws:rds:eu-west-1:123456789012:db:orders";
const std::string BucketArn = "arn:aws:s3:::my-bucket";
const std::string QueueArn = "arn:aws:sqs:us-east-1:123456789012:orders";
const std::string FunctionArn = "arn:aws:lambda:us-east-1:123456789012:function:resize:prod";

std::string InstanceStatus(std::string_view state, std::string_view instance, std::string_view system) {
    return Xml(200, fmt::format("<DescribeInstanceStatusResponse xmlns=\"http://ec2.amazonaws.com/doc/2016-11-15/\">"
                                "<requestId>r-1</requestId><instanceStatusSet><item><instanceId>i-0abc12</instanceId>"
                                "<instanceState><code>16</code><name>{}</name></instanceState>"
                                "<systemStatus><status>{}</status></systemStatus>"
                                "<instanceStatus><status>{}</status></instanceStatus></item></instanceStatusSet>"
                                "</DescribeInstanceStatusResponse>",
                                state, system, instance));
}

std::string QueueUrl(std::string_view name) {
    return Xml(200, fmt::format("<GetQueueUrlResponse><GetQueueUrlResult><QueueUrl>https://sqs.us-east-1.amazonaws.com/"
                                "123456789012/{}</QueueUrl></GetQueueUrlResult></GetQueueUrlResponse>",
                                name));
}

std::string QueueAttributes(std::vector<std::pair<std::string, std::string>> attributes) {
    std::string body = "<GetQueueAttributesResponse><GetQueueAttributesResult>";
    for (const auto& [name, value] : attributes) {
        body += fmt::format("<Attribute><Name>{}</Name><Value>{}</Value></Attribute>", name, value);
    }
    return Xml(200, body + "</GetQueueAttributesResult></GetQueueAttributesResponse>");
}

std::string Sums(std::vector<std::string> sums) {
    std::string body = "<GetMetricStatisticsResponse><GetMetricStatisticsResult><Datapoints>";
    for (const std::string& sum : sums) body += "<member><Sum>" + sum + "</Sum><Unit>Count</Unit></member>";
    return Xml(200, body + "</Datapoints><Label>x</Label></GetMetricStatisticsResult></GetMetricStatisticsResponse>");
}

std::string Location(std::string_view region) {
    return Xml(200, fmt::format("<LocationConstraint xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">{}</LocationConstraint>",
                                region));
}

// The probe over the real reader and HTTP client, against AWS on loopback HTTPS.
class AwsProbeTest : public ::testing::Test {
protected:
    static core::http::HttpClientOptions TrustingTheRoot(const TrustedTestRoot& root) {
        core::http::HttpClientOptions options;
        options.CaFile = root.CaFile();
        return options;
    }

    ProbeResult Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, std::chrono::system_clock::now(), std::move(cancel)));
    }

    ProbeResult CheckWith(AwsCredentialFactory credentials, const OndrelMonitor& monitor) {
        AwsProbe probe(std::move(credentials), std::make_unique<SdkAwsReader>(client_, endpoints_), client_, endpoints_);
        return runtime_.RunSync(probe.CheckAsync(monitor, std::chrono::system_clock::now(), {}));
    }

    // Every text of the result that a person or a log may see.
    static std::string AllText(const ProbeResult& result) {
        std::string all = result.Summary + "\n" + result.Error.value_or("");
        for (const CheckDetail& detail : DetailsOf(result)) all += "\n" + detail.Name.value_or("") + ": " + detail.Value.value_or("");
        return all;
    }

    void ExpectNoSecretIn(const ProbeResult& result) {
        EXPECT_EQ(AllText(result).find(Secret), std::string::npos);
        EXPECT_EQ(AllText(result).find(Token), std::string::npos);
        for (const ServerRequest& request : fake_.Requests()) {
            for (const core::http::HttpHeader& header : request.Headers.Items()) {
                EXPECT_EQ(header.Value.find(Secret), std::string::npos) << header.Name;
            }
            EXPECT_EQ(request.Target.find(Secret), std::string::npos);
        }
    }

    core::Runtime runtime_;
    TrustedTestRoot root_;
    AwsFake fake_{root_.Authority()};
    core::http::HttpClient client_{TrustingTheRoot(root_)};
    AwsEndpoints endpoints_{fake_.Base()};
    AwsProbe probe_{SignIn, std::make_unique<SdkAwsReader>(client_, endpoints_), client_, endpoints_};
};

TEST_F(AwsProbeTest, WithoutCredentialsOrWithAnAddressThatIsNoArnNothingIsSent) {
    const ProbeResult notOffered = CheckWith({}, Aws(InstanceArn));
    EXPECT_EQ(notOffered, (ProbeResult{.Up = false,
                                       .Summary = "AWS is not offered here, as nothing can sign in to it.",
                                       .Error = "Can not sign in.",
                                       .Failed = true}));
    const ProbeResult notAnArn = Check(Aws("arn:aws:ec2:eu-west-1:123456789012:volume/vol-1"));
    EXPECT_EQ(notAnArn.Summary, "arn:aws:ec2:eu-west-1:123456789012:volume/vol-1 is not a resource an aws monitor watches.");
    EXPECT_EQ(notAnArn.Error, "Can not sign in.");
    EXPECT_TRUE(notAnArn.Failed);
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AwsProbeTest, ASignInThatFailsIsWordedByItsMessage) {
    const ProbeResult result = CheckWith(
        [](const OndrelMonitor&, core::CancelToken) -> awaitable<AwsCredentials> {
            throw OndrelException("The AWS profile \"ops\" has no keys. Sign in with the AWS command line first.");
            co_return AwsCredentials{};
        },
        Aws(InstanceArn));
    EXPECT_EQ(result, (ProbeResult{.Up = false,
                                   .Summary = "The AWS profile \"ops\" has no keys. Sign in with the AWS command line first.",
                                   .Error = "Not signed in.",
                                   .Failed = true}));
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AwsProbeTest, ReadsARunningInstanceWithASignedRequest) {
    fake_.Answer("ec2 DescribeInstanceStatus", InstanceStatus("running", "ok", "ok"));

    const ProbeResult result = Check(Aws(InstanceArn));

    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Summary, "i-0abc12 in eu-west-1 is running, and its status checks pass.");
    EXPECT_FALSE(result.Error);
    EXPECT_TRUE(result.ResponseMs.has_value());
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Resource", "i-0abc12 in eu-west-1"},
                                                          {"Type", "EC2 instance"},
                                                          {"State", "running"},
                                                          {"Instance status", "ok"},
                                                          {"System status", "ok"}}));

    ASSERT_EQ(fake_.Requests().size(), 1U);
    const ServerRequest request = fake_.Requests()[0];
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(AwsFake::Field(request, "Version"), "2016-11-15");
    EXPECT_EQ(AwsFake::Field(request, "InstanceId.1"), "i-0abc12");
    EXPECT_EQ(AwsFake::Field(request, "IncludeAllInstances"), "true");
    const std::string date = request.Headers.Get("X-Amz-Date").value_or("");
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{8}T\d{6}Z)"))) << date;
    EXPECT_EQ(request.Headers.Get("X-Amz-Security-Token"), Token);
    EXPECT_TRUE(std::regex_match(request.Headers.Get("Authorization").value_or(""),
                                 std::regex("AWS4-HMAC-SHA256 Credential=AKIDTEST/" + date.substr(0, 8) +
                                            "/eu-west-1/ec2/aws4_request, SignedHeaders=host;x-amz-date;"
                                            "x-amz-security-token, Signature=[0-9a-f]{64}")))
        << request.Headers.Get("Authorization").value_or("");
    ExpectNoSecretIn(result);
}

TEST_F(AwsProbeTest, AnUnknownOrMalformedInstanceIdIsNotFoundRatherThanFailed) {
    for (const char* code : {"InvalidInstanceID.NotFound", "InvalidInstanceID.Malformed"}) {
        fake_.Answer("ec2 DescribeInstanceStatus", Ec2Error(400, code, "The instance ID 'i-0abc12' does not exist"));
        const ProbeResult result = Check(Aws(InstanceArn));
        EXPECT_EQ(result, (ProbeResult{.Up = false,
                                       .Summary = "AWS has no such EC2 instance: i-0abc12 in eu-west-1. It may have been "
                                                  "deleted, or be in another account.",
                                       .Error = "Not found."}))
            << code;
    }
}

TEST_F(AwsProbeTest, ReadsADatabaseAndItsEndpoint) {
    fake_.Answer("rds DescribeDBInstances",
                 Xml(200, "<DescribeDBInstancesResponse><DescribeDBInstancesResult><DBInstances><DBInstance>"
                          "<DBInstanceIdentifier>orders</DBInstanceIdentifier><DBInstanceStatus>backing-up</DBInstanceStatus>"
                          "<Engine>postgres</Engine><Endpoint><Address>orders.abc.eu-west-1.rds.amazonaws.com</Address>"
                          "<Port>5432</Port></Endpoint></DBInstance></DBInstances></DescribeDBInstancesResult>"
                          "</DescribeDBInstancesResponse>"));

    const ProbeResult result = Check(Aws(DatabaseArn));

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(result.Summary, "orders in eu-west-1 is backing-up.");
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Resource", "orders in eu-west-1"},
                                                          {"Type", "RDS instance"},
                                                          {"Status", "backing-up"},
                                                          {"Engine", "postgres"},
                                                          {"Endpoint", "orders.abc.eu-west-1.rds.amazonaws.com:5432"}}));
    ASSERT_EQ(fake_.Requests().size(), 1U);
    EXPECT_EQ(AwsFake::Field(fake_.Requests()[0], "DBInstanceIdentifier"), "orders");
}

struct ErrorCase {
    std::string arn;
    std::string route;
    std::string answer;
    std::string summary;
    std::string error;
};

// A refusal names what the sign-in needs; any other error says which service answered what.
TEST_F(AwsProbeTest, WordsRefusalsAndErrorsOfEachKindOfBody) {
    const std::vector<ErrorCase> cases{
        {DatabaseArn, "rds DescribeDBInstances", QueryError(403, "AccessDenied", "User is not authorized"),
         "The sign-in may not read orders in eu-west-1. Give it rds:DescribeDBInstances, or the ReadOnlyAccess policy. "
         "AccessDenied: User is not authorized",
         "Not allowed."},
        {InstanceArn, "ec2 DescribeInstanceStatus",
         Ec2Error(400, "UnauthorizedOperation", "You are not authorized to perform this operation."),
         "The sign-in may not read i-0abc12 in eu-west-1. Give it ec2:DescribeInstanceStatus, or the ReadOnlyAccess "
         "policy. UnauthorizedOperation: You are not authorized to perform this operation.",
         "Not allowed."},
        {FunctionArn, "lambda GET /2015-03-31/functions/resize%3Aprod/configuration",
         Json(403, R"({"Message":"User: arn:aws:iam::123456789012:user/ops is not authorized"})",
              "AccessDeniedException:http://internal.amazon.com/coral/com.amazonaws.awslambda/"),
         "The sign-in may not read resize:prod in us-east-1. Give it lambda:GetFunctionConfiguration and "
         "cloudwatch:GetMetricStatistics, or the ReadOnlyAccess policy. AccessDeniedException: User: "
         "arn:aws:iam::123456789012:user/ops is not authorized",
         "Not allowed."},
        {QueueArn, "sqs GetQueueUrl orders", QueryError(400, "Throttling", "Rate exceeded"),
         "AWS could not be read: SQS answered 400 Throttling: Rate exceeded. AWS limits how often this account may call "
         "it; check this monitor less often, or try again later.",
         "SQS answered 400 Throttling: Rate exceeded. AWS limits how often this account may call it; check this monitor "
         "less often, or try again later."},
        {FunctionArn, "lambda GET /2015-03-31/functions/resize%3Aprod/configuration",
         Json(429, R"({"__type":"TooManyRequestsException","message":"Rate exceeded."})"),
         "AWS could not be read: Lambda answered 429 TooManyRequestsException: Rate exceeded. AWS limits how often this "
         "account may call it; check this monitor less often, or try again later.",
         "Lambda answered 429 TooManyRequestsException: Rate exceeded. AWS limits how often this account may call it; "
         "check this monitor less often, or try again later."},
        {InstanceArn, "ec2 DescribeInstanceStatus",
         core::http::testing::Answer(503, "Service Unavailable", "<html><body>busy</body></html>"),
         "AWS could not be read: EC2 answered 503: Service Unavailable. AWS had a problem of its own; try again later.",
         "EC2 answered 503: Service Unavailable. AWS had a problem of its own; try again later."},
        {DatabaseArn, "rds DescribeDBInstances", QueryError(400, "InvalidParameterValue", "Invalid database identifier"),
         "AWS could not be read: RDS answered 400 InvalidParameterValue: Invalid database identifier. Check the "
         "monitor's resource name and region.",
         "RDS answered 400 InvalidParameterValue: Invalid database identifier. Check the monitor's resource name and "
         "region."},
        {InstanceArn, "ec2 DescribeInstanceStatus", Xml(200, "<DescribeInstanceStatusResponse><instanceStatusSet>"),
         "AWS could not be read: EC2 sent an answer that is not the XML it sends. Try again later.",
         "EC2 sent an answer that is not the XML it sends. Try again later."},
        {FunctionArn, "lambda GET /2015-03-31/functions/resize%3Aprod/configuration", Json(200, "{\"State\": "),
         "AWS could not be read: Lambda sent an answer that is not the JSON it sends. Try again later.",
         "Lambda sent an answer that is not the JSON it sends. Try again later."},
    };
    for (const ErrorCase& c : cases) {
        fake_.Answer(c.route, c.answer);
        const ProbeResult result = Check(Aws(c.arn));
        EXPECT_EQ(result, (ProbeResult{.Up = false, .Summary = c.summary, .Error = c.error, .Failed = true}))
            << c.route;
        ExpectNoSecretIn(result);
    }
}

TEST_F(AwsProbeTest, ABucketIsUpWhenS3AnswersBelow500InItsRegion) {
    const struct {
        std::string location;
        std::string region;
        int status;
        bool up;
    } cases[] = {{"eu-west-1", "eu-west-1", 403, true},
                 {"", "us-east-1", 301, true},
                 {"EU", "eu-west-1", 200, true},
                 {"ap-south-1", "ap-south-1", 503, false}};
    for (const auto& c : cases) {
        fake_.Answer("s3 GET /my-bucket", Location(c.location));
        fake_.Answer("unsigned HEAD /my-bucket", core::http::testing::Answer(c.status, "Status", ""));

        const ProbeResult result = Check(Aws(BucketArn));

        EXPECT_EQ(result.Up, c.up) << c.status;
        EXPECT_FALSE(result.Failed);
        const std::string answers = "answers " + std::to_string(c.status) + R"( in \d+ ms)";
        EXPECT_TRUE(std::regex_match(result.Summary, std::regex("my-bucket is in " + c.region + (c.up ? ", and" : ", but") +
                                                                " S3 " + answers + "\\.")))
            << result.Summary;
        EXPECT_EQ(result.Error, c.up ? std::nullopt : std::optional<std::string>("S3 does not answer."));
        EXPECT_TRUE(result.ResponseMs.has_value());
        const std::vector<CheckDetail> details = DetailsOf(result);
        ASSERT_EQ(details.size(), 4U);
        EXPECT_EQ(details[2], (CheckDetail{"Region", c.region}));
        EXPECT_TRUE(std::regex_match(details[3].Value.value_or(""), std::regex(answers)));
    }
    // GetBucketLocation is asked of us-east-1 with the payload's hash; the bucket's own endpoint gets
    // no credentials at all.
    const ServerRequest location = fake_.Requests()[0];
    EXPECT_EQ(location.Target, "/my-bucket?location");
    EXPECT_NE(location.Headers.Get("Authorization").value_or("").find("/us-east-1/s3/aws4_request"), std::string::npos);
    EXPECT_TRUE(location.Headers.Get("X-Amz-Content-SHA256"));
    const ServerRequest head = fake_.Requests()[1];
    EXPECT_EQ(head.Method, "HEAD");
    EXPECT_FALSE(head.Headers.Get("Authorization"));
    EXPECT_FALSE(head.Headers.Get("X-Amz-Security-Token"));
}

TEST_F(AwsProbeTest, AMissingBucketIsNotFound) {
    fake_.Answer("s3 GET /my-bucket", Xml(404, "<Error><Code>NoSuchBucket</Code><Message>The specified bucket does not "
                                               "exist</Message><BucketName>my-bucket</BucketName></Error>"));
    const ProbeResult result = Check(Aws(BucketArn));
    EXPECT_EQ(result.Summary, "AWS has no such S3 bucket: my-bucket. It may have been deleted, or be in another account.");
    EXPECT_EQ(result.Error, "Not found.");
    EXPECT_FALSE(result.Failed);
}

// The bucket's region comes from S3's answer and becomes part of a host name.
TEST_F(AwsProbeTest, ABucketRegionThatIsNoRegionNameIsRefusedBeforeAnyRequest) {
    fake_.Answer("s3 GET /my-bucket", Location("evil.example/x"));
    const ProbeResult result = Check(Aws(BucketArn));
    EXPECT_EQ(result.Summary, "AWS could not be read: \"evil.example/x\" is not an AWS region. Write the region in lower "
                              "case, such as eu-west-1.");
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(fake_.Routes(), std::vector<std::string>{"s3 GET /my-bucket"});
}

TEST_F(AwsProbeTest, AnArnRegionThatIsNoRegionNameIsRefusedWithoutARequest) {
    const ProbeResult result = Check(Aws("arn:aws:sqs:US-EAST-1:123456789012:orders"));
    EXPECT_EQ(result.Summary, "AWS could not be read: \"US-EAST-1\" is not an AWS region. Write the region in lower case, "
                              "such as eu-west-1.");
    EXPECT_TRUE(result.Failed);
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AwsProbeTest, TheReaderRefusesAHostileRegionWithoutARequest) {
    SdkAwsReader reader(client_, endpoints_);
    const AwsCredentials credentials{KeyId, core::Wiped<std::string>(std::string(Secret)), std::nullopt};
    for (const char* region : {"us-east-1.evil.example/", "user@evil.example", "us-east-1:443"}) {
        EXPECT_THROW((void)runtime_.RunSync(reader.QueueAsync(credentials, region, "123456789012", "orders", {})),
                     AwsException)
            << region;
        EXPECT_THROW((void)runtime_.RunSync(reader.InstanceAsync(credentials, region, "i-0abc12", {})), AwsException);
    }
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AwsProbeTest, ReadsAQueueAndItsDeadLetterQueue) {
    const std::string url = "https://sqs.us-east-1.amazonaws.com/123456789012/";
    fake_.Answer("sqs GetQueueUrl orders", QueueUrl("orders"));
    fake_.Answer("sqs GetQueueAttributes " + url + "orders",
                 QueueAttributes({{"ApproximateNumberOfMessages", " 1500 "},
                                  {"ApproximateNumberOfMessagesNotVisible", "x"},
                                  {"RedrivePolicy", R"({"deadLetterTargetArn":"arn:aws:sqs:us-east-1:210987654321:orders-dlq","maxReceiveCount":5})"}}));
    fake_.Answer("sqs GetQueueUrl orders-dlq", QueueUrl("orders-dlq"));
    fake_.Answer("sqs GetQueueAttributes " + url + "orders-dlq", QueueAttributes({{"ApproximateNumberOfMessages", "+3"}}));
    OndrelMonitor monitor = Aws(QueueArn);
    monitor.DepthWarning = 1000;
    monitor.DepthCritical = 5000;

    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(result.Summary, "orders in us-east-1 has 1,500 messages waiting and 3 dead letters. 1,500 messages wait, past 1,000.");
    ASSERT_TRUE(result.Findings);
    EXPECT_EQ(result.Findings->Items(), (std::vector<monitor::alerts::AlertFinding>{
                                            {monitor::alerts::AlertRule::AwsResource, monitor::HealthState::Warning,
                                             "1,500 messages wait, past 1,000."}}));
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Resource", "orders in us-east-1"},
                                                          {"Type", "SQS queue"},
                                                          {"Messages waiting", "1,500"},
                                                          {"Messages in flight", "0"},
                                                          {"Dead-letter queue", "orders-dlq, 3 messages"}}));
    const std::vector<ServerRequest> requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_EQ(AwsFake::Field(requests[0], "QueueOwnerAWSAccountId"), "123456789012");
    EXPECT_EQ(AwsFake::Field(requests[1], "AttributeName.1"), "ApproximateNumberOfMessages");
    EXPECT_EQ(AwsFake::Field(requests[1], "AttributeName.2"), "ApproximateNumberOfMessagesNotVisible");
    EXPECT_EQ(AwsFake::Field(requests[1], "AttributeName.3"), "RedrivePolicy");
    EXPECT_EQ(AwsFake::Field(requests[2], "QueueOwnerAWSAccountId"), "210987654321");
    EXPECT_EQ(AwsFake::Field(requests[3], "AttributeName.1"), "ApproximateNumberOfMessages");
    EXPECT_FALSE(AwsFake::Field(requests[3], "AttributeName.2"));
}

TEST_F(AwsProbeTest, ADeletedDeadLetterQueueGivesNoDeadLettersButTheQueueIsRead) {
    const std::string url = "https://sqs.us-east-1.amazonaws.com/123456789012/";
    fake_.Answer("sqs GetQueueUrl orders", QueueUrl("orders"));
    fake_.Answer("sqs GetQueueAttributes " + url + "orders",
                 QueueAttributes({{"ApproximateNumberOfMessages", "12"},
                                  {"RedrivePolicy", R"({"deadLetterTargetArn":"arn:aws:sqs:us-east-1:123456789012:orders-dlq"})"}}));
    fake_.Answer("sqs GetQueueUrl orders-dlq", QueryError(400, "AWS.SimpleQueueService.NonExistentQueue",
                                                          "The specified queue does not exist for this wsdl version."));

    const ProbeResult result = Check(Aws(QueueArn));

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(result.Summary, "orders in us-east-1 has 12 messages waiting.");
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Resource", "orders in us-east-1"},
                                                          {"Type", "SQS queue"},
                                                          {"Messages waiting", "12"},
                                                          {"Messages in flight", "0"},
                                                          {"Dead-letter queue", "orders-dlq"}}));
}

TEST_F(AwsProbeTest, AMissingQueueIsNotFoundInEitherProtocolsWords) {
    for (const std::string& answer :
         {QueryError(400, "AWS.SimpleQueueService.NonExistentQueue", "The specified queue does not exist."),
          Json(400, R"({"__type":"com.amazonaws.sqs#QueueDoesNotExist","message":"The specified queue does not exist."})")}) {
        fake_.Answer("sqs GetQueueUrl orders", answer);
        const ProbeResult result = Check(Aws(QueueArn));
        EXPECT_EQ(result.Summary, "AWS has no such SQS queue: orders in us-east-1. It may have been deleted, or be in "
                                  "another account.");
        EXPECT_FALSE(result.Failed);
    }
}

TEST_F(AwsProbeTest, ReadsAQualifiedFunctionAndMeasuresItByItsName) {
    fake_.Answer("lambda GET /2015-03-31/functions/resize%3Aprod/configuration",
                 Json(200, R"({"FunctionName":"resize","State":"Active","LastUpdateStatus":"Successful"})"));
    fake_.Answer("monitoring GetMetricStatistics Invocations", Sums({"2.0", "3", "5"}));
    fake_.Answer("monitoring GetMetricStatistics Errors", Sums({}));
    fake_.Answer("monitoring GetMetricStatistics Throttles", Sums({"1"}));

    const ProbeResult result = Check(Aws(FunctionArn));

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(result.Summary, "resize:prod in us-east-1 is active, with 10 calls and 0 errors in the last hour.");
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Resource", "resize:prod in us-east-1"},
                                                          {"Type", "Lambda function"},
                                                          {"State", "Active"},
                                                          {"Last update", "Successful"},
                                                          {"Last hour", "10 calls, 0 errors, 1 throttled"}}));
    const std::vector<ServerRequest> requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 4U);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(AwsFake::Field(requests[i], "Namespace"), "AWS/Lambda");
        EXPECT_EQ(AwsFake::Field(requests[i], "Dimensions.member.1.Name"), "FunctionName");
        EXPECT_EQ(AwsFake::Field(requests[i], "Dimensions.member.1.Value"), "resize");
        EXPECT_EQ(AwsFake::Field(requests[i], "Period"), "3600");
        EXPECT_EQ(AwsFake::Field(requests[i], "Statistics.member.1"), "Sum");
    }
}

TEST_F(AwsProbeTest, AMissingFunctionIsNotFound) {
    fake_.Answer("lambda GET /2015-03-31/functions/resize%3Aprod/configuration",
                 Json(404, R"({"Type":"User","Message":"Function not found: arn:aws:lambda:us-east-1:123456789012:function:resize:prod"})",
                      "ResourceNotFoundException"));
    const ProbeResult result = Check(Aws(FunctionArn));
    EXPECT_EQ(result.Summary, "AWS has no such Lambda function: resize:prod in us-east-1. It may have been deleted, or be "
                              "in another account.");
    EXPECT_EQ(result.Error, "Not found.");
}

// Names are percent-encoded wherever they enter a path or a query, so none can add a field, a path
// segment or a query of its own.
TEST_F(AwsProbeTest, HostileResourceNamesStayOneValue) {
    const std::string queue = "a&Action=DeleteQueue";
    fake_.Answer("sqs GetQueueUrl " + queue, QueryError(400, "AWS.SimpleQueueService.NonExistentQueue", "No queue."));
    (void)Check(Aws("arn:aws:sqs:us-east-1:123456789012:" + queue));
    (void)Check(Aws("arn:aws:lambda:us-east-1:123456789012:function:f/../../admin?x=1#y"));
    (void)Check(Aws("arn:aws:s3:::b%20?acl#"));

    const std::vector<ServerRequest> requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(AwsFake::Field(requests[0], "Action"), "GetQueueUrl");
    EXPECT_EQ(AwsFake::Field(requests[0], "QueueName"), queue);
    EXPECT_EQ(requests[0].Target.find("&Action=DeleteQueue"), std::string::npos);
    EXPECT_EQ(requests[1].Target, "/2015-03-31/functions/f%2F..%2F..%2Fadmin%3Fx%3D1%23y/configuration");
    EXPECT_EQ(requests[2].Target, "/b%2520%3Facl%23?location");
}

TEST_F(AwsProbeTest, CancellingTheCheckEndsItPromptly) {
    fake_.Answer("ec2 DescribeInstanceStatus", AwsFake::Silent);
    core::CancelSource source;
    std::jthread canceller([&source] {
        std::this_thread::sleep_for(200ms);
        source.Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW((void)Check(Aws(InstanceArn), source.Token()), core::OperationCanceledException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace wrenhold::ondrel
