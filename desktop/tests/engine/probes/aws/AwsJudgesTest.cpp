#include "engine/probes/aws/AwsProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

const AwsArn Instance{AwsResourceType::Ec2Instance, "eu-west-1", "123456789012", "i-0abc12"};
const AwsArn Orders{AwsResourceType::RdsInstance, "eu-west-1", "123456789012", "orders"};
const AwsArn Queue{AwsResourceType::SqsQueue, "us-east-1", "123456789012", "orders"};
const AwsArn Function{AwsResourceType::LambdaFunction, "us-east-1", "123456789012", "resize"};

AlertFinding Finding(HealthState state, std::string message) {
    return AlertFinding{AlertRule::AwsResource, state, std::move(message)};
}

struct InstanceCase {
    Ec2Found found;
    bool up;
    std::string summary;
    std::optional<std::string> error;
};

TEST(AwsJudgesTest, AnInstanceIsUpWhenRunningWithNoCheckImpaired) {
    const std::vector<InstanceCase> cases{
        {{"running", "ok", "ok"}, true, "i-0abc12 in eu-west-1 is running, and its status checks pass.", std::nullopt},
        {{"RUNNING", "initializing", "ok"}, true, "i-0abc12 in eu-west-1 is running, and its status checks are starting.",
         std::nullopt},
        {{"running", "ok", "impaired"}, false, "i-0abc12 in eu-west-1 is running, but its system status check is impaired.",
         "Status check failed."},
        {{"running", "Impaired", "impaired"}, false,
         "i-0abc12 in eu-west-1 is running, but its instance and system status checks are impaired.",
         "Status check failed."},
        {{"stopped", "not-applicable", ""}, false, "i-0abc12 in eu-west-1 is stopped.", "Not running."},
        {{"", "", ""}, false, "i-0abc12 in eu-west-1 is not running.", "Not running."},
    };
    for (const InstanceCase& c : cases) {
        const auto judged = AwsProbe::Instance(Instance, c.found);
        ASSERT_TRUE(judged) << c.summary;
        EXPECT_EQ(judged->Up, c.up) << c.summary;
        EXPECT_EQ(judged->Summary, c.summary);
        EXPECT_EQ(judged->Error, c.error) << c.summary;
        EXPECT_TRUE(judged->Findings.empty());
        EXPECT_FALSE(judged->ResponseMs);
    }
    EXPECT_FALSE(AwsProbe::Instance(Instance, std::nullopt));
    EXPECT_EQ(AwsProbe::Instance(Instance, Ec2Found{"stopped", "", "ok"})->Details,
              (std::vector<CheckDetail>{{"State", "stopped"}, {"Instance status", "not said"}, {"System status", "ok"}}));
}

TEST(AwsJudgesTest, ADatabaseIsUpInAServiceableStatus) {
    const auto backingUp = AwsProbe::Database(Orders, RdsFound{"backing-up", "postgres", "orders.x.rds.amazonaws.com:5432"});
    ASSERT_TRUE(backingUp);
    EXPECT_TRUE(backingUp->Up);
    EXPECT_EQ(backingUp->Summary, "orders in eu-west-1 is backing-up.");
    EXPECT_FALSE(backingUp->Error);
    EXPECT_EQ(backingUp->Details, (std::vector<CheckDetail>{{"Status", "backing-up"},
                                                            {"Engine", "postgres"},
                                                            {"Endpoint", "orders.x.rds.amazonaws.com:5432"}}));

    const auto stopped = AwsProbe::Database(Orders, RdsFound{"Stopped", "", std::nullopt});
    EXPECT_FALSE(stopped->Up);
    EXPECT_EQ(stopped->Summary, "orders in eu-west-1 is Stopped.");
    EXPECT_EQ(stopped->Error, "Not available.");
    EXPECT_EQ(stopped->Details, (std::vector<CheckDetail>{{"Status", "Stopped"}, {"Engine", "not said"}}));

    EXPECT_EQ(AwsProbe::Database(Orders, RdsFound{})->Summary, "orders in eu-west-1 is not available.");
    EXPECT_TRUE(AwsProbe::Database(Orders, RdsFound{"STORAGE-OPTIMIZATION", "mysql", std::nullopt})->Up);
    EXPECT_FALSE(AwsProbe::Database(Orders, std::nullopt));
}

struct QueueCase {
    SqsFound found;
    OndrelMonitor limits;
    std::string summary;
    std::vector<AlertFinding> findings;
};

TEST(AwsJudgesTest, AQueueIsUpWithFindingsForEachCrossedLimit) {
    const std::vector<QueueCase> cases{
        {{1500, 0, std::nullopt, std::nullopt},
         {.DepthWarning = 1000, .DepthCritical = 5000},
         "orders in us-east-1 has 1,500 messages waiting.",
         {Finding(HealthState::Warning, "1,500 messages wait, past 1,000.")}},
        {{6000, 0, std::nullopt, std::nullopt},
         {.DepthWarning = 1000, .DepthCritical = 5000},
         "orders in us-east-1 has 6,000 messages waiting.",
         {Finding(HealthState::Critical, "6,000 messages wait, past 5,000.")}},
        {{20, 0, "orders-dlq", 3},
         {.DepthWarning = 10, .DeadLetterWarning = 1},
         "orders in us-east-1 has 20 messages waiting and 3 dead letters.",
         {Finding(HealthState::Warning, "20 messages wait, past 10. 3 dead letters, past 1.")}},
        {{20, 0, "orders-dlq", 3},
         {.DepthWarning = 10, .DeadLetterCritical = 2},
         "orders in us-east-1 has 20 messages waiting and 3 dead letters.",
         {Finding(HealthState::Critical, "20 messages wait, past 10. 3 dead letters, past 2.")}},
        // Without a dead-letter queue the count is taken as 0, which a limit of 0 reaches.
        {{0, 0, std::nullopt, std::nullopt},
         {.DeadLetterWarning = 0},
         "orders in us-east-1 has 0 messages waiting.",
         {Finding(HealthState::Warning, "0 dead letters, past 0.")}},
        {{999, 0, std::nullopt, std::nullopt}, {.DepthWarning = 1000}, "orders in us-east-1 has 999 messages waiting.", {}},
    };
    for (const QueueCase& c : cases) {
        const auto judged = AwsProbe::Queue(Queue, c.limits, c.found);
        ASSERT_TRUE(judged);
        EXPECT_TRUE(judged->Up);
        EXPECT_EQ(judged->Summary, c.summary);
        EXPECT_EQ(judged->Findings, c.findings) << c.summary;
        EXPECT_FALSE(judged->Error);
    }
    EXPECT_EQ(AwsProbe::Queue(Queue, {}, SqsFound{1234, 5, "orders-dlq", 7})->Details,
              (std::vector<CheckDetail>{{"Messages waiting", "1,234"},
                                        {"Messages in flight", "5"},
                                        {"Dead-letter queue", "orders-dlq, 7 messages"}}));
    EXPECT_EQ(AwsProbe::Queue(Queue, {}, SqsFound{1, 2, "arn:aws:sns:x", std::nullopt})->Details.back(),
              (CheckDetail{"Dead-letter queue", "arn:aws:sns:x"}));
    EXPECT_FALSE(AwsProbe::Queue(Queue, {}, std::nullopt));
}

struct FunctionCase {
    LambdaFound found;
    bool up;
    std::string summary;
    std::vector<AlertFinding> findings;
};

TEST(AwsJudgesTest, AFunctionIsUpWhenActiveOrInactiveWithItsErrorsJudged) {
    const OndrelMonitor limits{.ErrorsWarning = 1, .ErrorsCritical = 10};
    const std::vector<FunctionCase> cases{
        {{"Active", std::nullopt, "Failed", 20, 4, 0},
         true,
         "resize in us-east-1 is active, with 20 calls and 4 errors in the last hour.",
         {Finding(HealthState::Warning, "Its last update failed, so it runs its earlier code. 4 errors in the last hour, past 1.")}},
        {{"active", std::nullopt, "Failed", 20, 12, 0},
         true,
         "resize in us-east-1 is active, with 20 calls and 12 errors in the last hour.",
         {Finding(HealthState::Critical, "Its last update failed, so it runs its earlier code. 12 errors in the last hour, past 10.")}},
        {{"Inactive", std::nullopt, "Successful", 0, 0, 0},
         true,
         "resize in us-east-1 is inactive, and wakes on its next call, with 0 calls and 0 errors in the last hour.",
         {}},
        {{"Pending", std::nullopt, "InProgress", 0, 0, 0}, false, "resize in us-east-1 is pending.", {}},
        {{"Pending", " ", "", 0, 0, 0}, false, "resize in us-east-1 is pending.", {}},
        {{"Failed", "The role cannot be assumed", "", 0, 0, 0},
         false,
         "resize in us-east-1 has failed: The role cannot be assumed",
         {}},
        {{"", std::nullopt, "", 0, 0, 0}, false, "resize in us-east-1 is not active.", {}},
    };
    for (const FunctionCase& c : cases) {
        const auto judged = AwsProbe::Function(Function, limits, c.found);
        ASSERT_TRUE(judged);
        EXPECT_EQ(judged->Up, c.up) << c.summary;
        EXPECT_EQ(judged->Summary, c.summary);
        EXPECT_EQ(judged->Findings, c.findings) << c.summary;
        EXPECT_EQ(judged->Error, c.up ? std::nullopt : std::optional<std::string>("Not active.")) << c.summary;
    }
    EXPECT_EQ(AwsProbe::Function(Function, {}, LambdaFound{"Active", std::nullopt, "", 12345, 2, 1})->Details,
              (std::vector<CheckDetail>{
                  {"State", "Active"}, {"Last update", "not said"}, {"Last hour", "12,345 calls, 2 errors, 1 throttled"}}));
    EXPECT_FALSE(AwsProbe::Function(Function, {}, std::nullopt));
}

TEST(AwsJudgesTest, CountsGroupThousandsAndPermissionsNameTheCalls) {
    EXPECT_EQ(AwsProbe::Count(0), "0");
    EXPECT_EQ(AwsProbe::Count(999), "999");
    EXPECT_EQ(AwsProbe::Count(1234), "1,234");
    EXPECT_EQ(AwsProbe::Count(-1234567), "-1,234,567");
    EXPECT_EQ(AwsProbe::Count(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(AwsProbe::Permissions(AwsResourceType::SqsQueue), "sqs:GetQueueUrl and sqs:GetQueueAttributes");
    EXPECT_EQ(AwsProbe::Permissions(AwsResourceType::Ec2Instance), "ec2:DescribeInstanceStatus");
    EXPECT_EQ(AwsProbe::Permissions(static_cast<AwsResourceType>(7)),
              "lambda:GetFunctionConfiguration and cloudwatch:GetMetricStatistics");
}

}  // namespace
}  // namespace wrenhold::ondrel
