// The AWS probe's judges of what the reader found, apart from its checks.
#include "engine/probes/aws/AwsProbe.h"

#include "core/text/IgnoreCaseSet.h"
#include "core/text/Text.h"
#include "engine/probes/WholeNumber.h"
#include "monitor/HealthRules.h"

#include <fmt/format.h>

#include <utility>

namespace wrenhold::ondrel {
namespace {

using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

std::string OrNotSaid(const std::string& text) { return text.empty() ? "not said" : text; }

bool Crossed(double value, const std::optional<double>& limit) { return limit && value >= *limit; }

// The state and text of a value that crossed the critical or else the warning limit, or none.
std::optional<AlertFinding> Past(double value, const std::optional<double>& warning, const std::optional<double>& critical,
                                 std::string_view format) {
    const bool isCritical = Crossed(value, critical);
    if (!isCritical && !Crossed(value, warning)) return std::nullopt;
    const double limit = isCritical ? *critical : *warning;
    return AlertFinding{AlertRule::AwsResource, isCritical ? HealthState::Critical : HealthState::Warning,
                        fmt::format(fmt::runtime(format), WholeNumber(value), WholeNumber(limit))};
}

// One finding for all the problems: the worst state, the texts joined by spaces.
std::vector<AlertFinding> Merged(const std::vector<AlertFinding>& problems) {
    if (problems.size() < 2) return problems;
    std::vector<HealthState> states;
    std::vector<std::string> texts;
    for (const AlertFinding& problem : problems) {
        states.push_back(problem.State);
        texts.push_back(problem.Message);
    }
    return {AlertFinding{AlertRule::AwsResource, monitor::HealthRules::Worst(states), fmt::format("{}", fmt::join(texts, " "))}};
}

// The RDS statuses in which a database serves, ignoring case.
const text::IgnoreCaseSet& AvailableStatuses() {
    static const text::IgnoreCaseSet statuses = [] {
        text::IgnoreCaseSet set;
        for (const std::string_view status :
             {"available", "backing-up", "configuring-enhanced-monitoring", "configuring-iam-database-auth",
              "configuring-log-exports", "converting-to-vpc", "maintenance", "modifying", "moving-to-vpc", "renaming",
              "resetting-master-credentials", "storage-optimization", "upgrading"}) {
            set.Add(status);
        }
        return set;
    }();
    return statuses;
}

}  // namespace

std::string AwsProbe::Count(std::int64_t count) { return WholeNumber(count); }

std::string AwsProbe::Permissions(AwsResourceType type) {
    switch (type) {
        case AwsResourceType::Ec2Instance: return "ec2:DescribeInstanceStatus";
        case AwsResourceType::RdsInstance: return "rds:DescribeDBInstances";
        case AwsResourceType::S3Bucket: return "s3:GetBucketLocation";
        case AwsResourceType::SqsQueue: return "sqs:GetQueueUrl and sqs:GetQueueAttributes";
        case AwsResourceType::LambdaFunction: break;
    }
    return "lambda:GetFunctionConfiguration and cloudwatch:GetMetricStatistics";
}

std::optional<AwsProbe::Judged> AwsProbe::Instance(const AwsArn& arn, const std::optional<Ec2Found>& found) {
    if (!found) return std::nullopt;
    Judged judged{.Details = {{"State", OrNotSaid(found->State)},
                              {"Instance status", OrNotSaid(found->InstanceStatus)},
                              {"System status", OrNotSaid(found->SystemStatus)}}};
    if (!text::EqualsIgnoreCase(found->State, "running")) {
        judged.Summary = arn.Short() + " is " + (found->State.empty() ? "not running" : found->State) + ".";
        judged.Error = "Not running.";
        return judged;
    }
    std::vector<std::string> impaired;
    if (text::EqualsIgnoreCase(found->InstanceStatus, "impaired")) impaired.emplace_back("instance");
    if (text::EqualsIgnoreCase(found->SystemStatus, "impaired")) impaired.emplace_back("system");
    if (impaired.empty()) {
        judged.Up = true;
        judged.Summary = arn.Short() + (text::EqualsIgnoreCase(found->InstanceStatus, "initializing")
                                            ? " is running, and its status checks are starting."
                                            : " is running, and its status checks pass.");
        return judged;
    }
    judged.Summary = fmt::format("{} is running, but its {} status check{} impaired.", arn.Short(),
                                 fmt::join(impaired, " and "), impaired.size() == 1 ? " is" : "s are");
    judged.Error = "Status check failed.";
    return judged;
}

std::optional<AwsProbe::Judged> AwsProbe::Database(const AwsArn& arn, const std::optional<RdsFound>& found) {
    if (!found) return std::nullopt;
    Judged judged{.Details = {{"Status", OrNotSaid(found->Status)}, {"Engine", OrNotSaid(found->Engine)}}};
    if (found->Endpoint) judged.Details.push_back({"Endpoint", OrNotSaid(*found->Endpoint)});
    judged.Up = AvailableStatuses().Contains(found->Status);
    judged.Summary = arn.Short() + " is " + (found->Status.empty() ? "not available" : found->Status) + ".";
    if (!judged.Up) judged.Error = "Not available.";
    return judged;
}

std::optional<AwsProbe::Judged> AwsProbe::Queue(const AwsArn& arn, const OndrelMonitor& monitor,
                                                const std::optional<SqsFound>& found) {
    if (!found) return std::nullopt;
    Judged judged{.Up = true,
                  .Details = {{"Messages waiting", Count(found->Waiting)}, {"Messages in flight", Count(found->InFlight)}}};
    if (found->DeadLetterQueue) {
        std::string deadLetterQueue = *found->DeadLetterQueue;
        if (found->DeadLetters) deadLetterQueue += ", " + Count(*found->DeadLetters) + " messages";
        judged.Details.push_back({"Dead-letter queue", std::move(deadLetterQueue)});
    }

    const auto waiting = static_cast<double>(found->Waiting);
    const auto deadLetters = static_cast<double>(found->DeadLetters.value_or(0));
    std::vector<AlertFinding> problems;
    if (auto depth = Past(waiting, monitor.DepthWarning, monitor.DepthCritical, "{} messages wait, past {}.")) {
        problems.push_back(std::move(*depth));
    }
    if (auto dead = Past(deadLetters, monitor.DeadLetterWarning, monitor.DeadLetterCritical, "{} dead letters, past {}.")) {
        problems.push_back(std::move(*dead));
    }
    judged.Findings = Merged(problems);

    judged.Summary = found->DeadLetters ? fmt::format("{} has {} messages waiting and {} dead letters.", arn.Short(),
                                                      Count(found->Waiting), Count(*found->DeadLetters))
                                        : fmt::format("{} has {} messages waiting.", arn.Short(), Count(found->Waiting));
    return judged;
}

std::optional<AwsProbe::Judged> AwsProbe::Function(const AwsArn& arn, const OndrelMonitor& monitor,
                                                   const std::optional<LambdaFound>& found) {
    if (!found) return std::nullopt;
    Judged judged{.Details = {{"State", OrNotSaid(found->State)},
                              {"Last update", OrNotSaid(found->LastUpdate)},
                              {"Last hour", fmt::format("{} calls, {} errors, {} throttled", WholeNumber(found->Invocations),
                                                        WholeNumber(found->Errors), WholeNumber(found->Throttles))}}};
    const bool active = text::EqualsIgnoreCase(found->State, "Active");
    if (!active && !text::EqualsIgnoreCase(found->State, "Inactive")) {
        std::string state = text::EqualsIgnoreCase(found->State, "Failed") ? "has failed"
                            : found->State.empty()                          ? "is not active"
                                                                            : "is " + text::ToLower(found->State);
        const std::string ending = text::IsBlank(found->StateReason) ? "." : ": " + *found->StateReason;
        judged.Summary = arn.Short() + " " + state + ending;
        judged.Error = "Not active.";
        return judged;
    }

    std::vector<AlertFinding> problems;
    if (text::EqualsIgnoreCase(found->LastUpdate, "Failed")) {
        problems.push_back({AlertRule::AwsResource, HealthState::Warning,
                            "Its last update failed, so it runs its earlier code."});
    }
    if (auto errors = Past(found->Errors, monitor.ErrorsWarning, monitor.ErrorsCritical,
                           "{} errors in the last hour, past {}.")) {
        problems.push_back(std::move(*errors));
    }
    judged.Findings = Merged(problems);
    judged.Up = true;
    judged.Summary = fmt::format("{} is {}, with {} calls and {} errors in the last hour.", arn.Short(),
                                 active ? "active" : "inactive, and wakes on its next call", WholeNumber(found->Invocations),
                                 WholeNumber(found->Errors));
    return judged;
}

}  // namespace wrenhold::ondrel
