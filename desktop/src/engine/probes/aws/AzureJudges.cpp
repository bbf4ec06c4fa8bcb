// The Azure probe's judges: one read of Resource Manager per resource type, and the address a
// running resource serves, apart from the check's own steps.
#include "engine/probes/aws/AzureProbe.h"

#include "core/azure/AzureRestClient.h"
#include "core/text/Text.h"
#include "engine/probes/WholeNumber.h"
#include "engine/probes/aws/AzureAnswer.h"
#include "engine/project/OndrelException.h"
#include "engine/project/UriHost.h"
#include "monitor/HealthRules.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <fmt/format.h>

#include <utility>

namespace wrenhold::ondrel {
namespace {

using azure_answer::Member;
using azure_answer::Text;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

constexpr std::string_view VirtualMachineVersion = "2024-07-01";
constexpr std::string_view WebAppVersion = "2023-12-01";
constexpr std::string_view StorageVersion = "2023-05-01";
constexpr std::string_view KeyVaultVersion = "2023-07-01";
constexpr std::string_view QueueVersion = "2021-11-01";

std::string OrNotSaid(const std::string& text) { return text.empty() ? "not said" : text; }

// Words that end a summary: an answer's words get a full stop, a failure's reason already ends in one.
std::string Finished(const std::string& words) { return words.ends_with('.') ? words : words + "."; }

// A VM status of the instance view: its code and its words.
struct VmStatus {
    std::string Code;
    std::string Display;
};

// The limit a value crossed, critical before warning, with its state; none when it crossed neither.
std::optional<std::pair<HealthState, double>> Crossed(double value, const std::optional<double>& warning,
                                                      const std::optional<double>& critical) {
    if (critical && value >= *critical) return std::pair{HealthState::Critical, *critical};
    if (warning && value >= *warning) return std::pair{HealthState::Warning, *warning};
    return std::nullopt;
}

}  // namespace

boost::asio::awaitable<AzureProbe::Judged> AzureProbe::VirtualMachineAsync(const core::azure::AzureRestClient& rest,
                                                                           const OndrelMonitor& monitor,
                                                                           const std::string& path,
                                                                           core::CancelToken cancel) const {
    std::string at = path + "/instanceView";
    const boost::json::value answer = co_await GetAsync(rest, std::move(at), VirtualMachineVersion, std::move(cancel));

    std::optional<VmStatus> power;
    std::optional<VmStatus> provisioning;
    const boost::json::value* statuses = Member(&answer, "statuses");
    if (const boost::json::array* list = statuses == nullptr ? nullptr : statuses->if_array()) {
        for (const boost::json::value& element : *list) {
            VmStatus status{Text(&element, "code").value_or(""), Text(&element, "displayStatus").value_or("")};
            if (!power && text::StartsWithIgnoreCase(status.Code, "PowerState/")) {
                power = std::move(status);
            } else if (!provisioning && text::StartsWithIgnoreCase(status.Code, "ProvisioningState/")) {
                provisioning = std::move(status);
            }
        }
    }
    const VmStatus powerStatus = power.value_or(VmStatus{});
    const VmStatus provisioningStatus = provisioning.value_or(VmStatus{});
    const bool running = text::EqualsIgnoreCase(powerStatus.Code, "PowerState/running");
    const bool failed = text::StartsWithIgnoreCase(provisioningStatus.Code, "ProvisioningState/failed");

    const std::string s = Short(monitor.Address);
    Judged judged{.Details = {{"Power", OrNotSaid(powerStatus.Display)}, {"Provisioning", OrNotSaid(provisioningStatus.Display)}}};
    if (const std::optional<std::string> computer = Text(&answer, "computerName")) {
        judged.Details.push_back({"Computer name", *computer});
    }
    if (failed) {
        judged.Summary = s + "'s provisioning failed: " + provisioningStatus.Display + ".";
        if (!running) judged.Error = "Not running.";
    } else if (running) {
        judged.Up = true;
        judged.Summary = s + " is running.";
    } else {
        judged.Summary = s + " is " + (powerStatus.Display.empty() ? "not running" : text::ToLower(powerStatus.Display)) + ".";
        judged.Error = "Not running.";
    }
    co_return judged;
}

boost::asio::awaitable<AzureProbe::Judged> AzureProbe::WebAppAsync(const core::azure::AzureRestClient& rest,
                                                                   const OndrelMonitor& monitor, const std::string& path,
                                                                   core::CancelToken cancel) const {
    std::string at = path;
    const boost::json::value answer = co_await GetAsync(rest, std::move(at), WebAppVersion, cancel);
    const std::string s = Short(monitor.Address);
    const boost::json::value& properties = azure_answer::Properties(answer, s);
    const std::string state = Text(&properties, "state").value_or("");
    const std::string availability = Text(&properties, "availabilityState").value_or("");
    const std::string host = Text(&properties, "defaultHostName").value_or("");
    const std::string kind = Text(&answer, "kind").value_or("");

    Judged judged{.Details = {{"Kind", text::FoldCase(kind).find(text::FoldCase("functionapp")) != std::string::npos ? "Function app"
                                                                                                    : "App Service"},
                              {"State", state},
                              {"Availability", availability}}};
    if (!text::EqualsIgnoreCase(state, "Running")) {
        judged.Summary = s + " is " + (state.empty() ? "not running" : text::ToLower(state)) + ".";
        judged.Error = "Not running.";
        co_return judged;
    }
    if (text::EqualsIgnoreCase(availability, "Limited")) {
        judged.Findings.push_back({AlertRule::AzureResource, HealthState::Warning, s + "'s availability is limited."});
    }
    if (host.empty()) {
        judged.Up = true;
        judged.Summary = s + " is running.";
        co_return judged;
    }
    std::string address = "https://" + host + "/";
    const Answer answered = co_await AnswerAsync(std::move(address), std::move(cancel));
    judged.Details.push_back({"Address", answered.Words});
    judged.Up = answered.Answered;
    judged.Summary = s + (answered.Answered ? " is running, and " : " is running, but ") + host + " " + Finished(answered.Words);
    if (!answered.Answered) judged.Error = "Its address does not answer.";
    judged.ResponseMs = answered.Milliseconds;
    co_return judged;
}

boost::asio::awaitable<AzureProbe::Judged> AzureProbe::StorageAsync(const core::azure::AzureRestClient& rest,
                                                                    const OndrelMonitor& monitor, const std::string& path,
                                                                    core::CancelToken cancel) const {
    std::string at = path;
    const boost::json::value answer = co_await GetAsync(rest, std::move(at), StorageVersion, cancel);
    const std::string s = Short(monitor.Address);
    const boost::json::value& properties = azure_answer::Properties(answer, s);
    const std::string status = Text(&properties, "statusOfPrimary").value_or("");
    const std::string provisioning = Text(&properties, "provisioningState").value_or("");
    const std::string location = Text(&properties, "primaryLocation").value_or("");
    const std::string blob = Text(Member(&properties, "primaryEndpoints"), "blob").value_or("");

    Judged judged{.Details = {{"Primary location", std::string(text::Trim(location + " " + status))},
                              {"Provisioning", provisioning}}};
    if (text::EqualsIgnoreCase(status, "unavailable") || text::EqualsIgnoreCase(provisioning, "Failed")) {
        judged.Summary = s + "'s primary location is " + OrNotSaid(status) + ", and its provisioning " +
                         text::ToLower(provisioning) + ".";
        judged.Error = "Unavailable.";
        co_return judged;
    }
    if (blob.empty()) {
        judged.Up = true;
        judged.Summary = s + " is available.";
        co_return judged;
    }
    std::string address = blob;
    const Answer answered = co_await AnswerAsync(std::move(address), std::move(cancel));
    judged.Details.push_back({"Blob address", answered.Words});
    judged.Up = answered.Answered;
    judged.Summary = s + (answered.Answered ? " is available, and its blob address " : " is available, but its blob address ") +
                     Finished(answered.Words);
    if (!answered.Answered) judged.Error = "Its address does not answer.";
    judged.ResponseMs = answered.Milliseconds;
    co_return judged;
}

boost::asio::awaitable<AzureProbe::Judged> AzureProbe::KeyVaultAsync(const core::azure::AzureRestClient& rest,
                                                                     const OndrelMonitor& monitor, const std::string& path,
                                                                     core::CancelToken cancel) const {
    std::string at = path;
    const boost::json::value answer = co_await GetAsync(rest, std::move(at), KeyVaultVersion, cancel);
    const std::string s = Short(monitor.Address);
    const boost::json::value& properties = azure_answer::Properties(answer, s);
    const std::string provisioning = Text(&properties, "provisioningState").value_or("");
    const std::string vault = Text(&properties, "vaultUri").value_or("");

    Judged judged{.Details = {{"Provisioning", provisioning}}};
    if (!provisioning.empty() && !text::EqualsIgnoreCase(provisioning, "Succeeded")) {
        judged.Summary = s + "'s provisioning is " + text::ToLower(provisioning) + ".";
        judged.Error = "Not ready.";
        co_return judged;
    }
    if (vault.empty()) {
        judged.Up = true;
        judged.Summary = s + " is ready.";
        co_return judged;
    }
    const std::optional<std::string> host = UriHost(vault);
    if (!host) {
        throw OndrelException(fmt::format("Azure gave {} the vault address \"{}\", which is not an absolute address. "
                                          "Try again later.",
                                          s, vault));
    }
    std::string address = vault;
    while (address.ends_with('/')) address.pop_back();
    address += "/healthstatus";
    const Answer answered = co_await AnswerAsync(std::move(address), std::move(cancel));
    judged.Details.push_back({"Address", answered.Words});
    judged.Up = answered.Answered;
    judged.Summary = s + (answered.Answered ? " is ready, and " : " is ready, but ") + *host + " " + Finished(answered.Words);
    if (!answered.Answered) judged.Error = "Its address does not answer.";
    judged.ResponseMs = answered.Milliseconds;
    co_return judged;
}

boost::asio::awaitable<AzureProbe::Judged> AzureProbe::QueueAsync(const core::azure::AzureRestClient& rest,
                                                                  const OndrelMonitor& monitor, const std::string& path,
                                                                  core::CancelToken cancel) const {
    std::string at = path;
    const boost::json::value answer = co_await GetAsync(rest, std::move(at), QueueVersion, std::move(cancel));
    const std::string s = Short(monitor.Address);
    const boost::json::value& properties = azure_answer::Properties(answer, s);
    const std::string status = Text(&properties, "status").value_or("");
    const boost::json::value* counts = Member(&properties, "countDetails");
    const std::int64_t active = azure_answer::Count(counts, "activeMessageCount", s);
    const std::int64_t deadLetters = azure_answer::Count(counts, "deadLetterMessageCount", s);

    Judged judged{.Details = {{"Status", status},
                              {"Active messages", WholeNumber(active)},
                              {"Dead letters", WholeNumber(deadLetters)}}};
    if (!text::EqualsIgnoreCase(status, "Active")) {
        judged.Summary = s + " is " + (status.empty() ? "not active" : status) + ".";
        judged.Error = "Not active.";
        co_return judged;
    }
    judged.Up = true;
    judged.Summary = fmt::format("{} is active, with {} messages waiting and {} dead letters.", s, WholeNumber(active),
                                 WholeNumber(deadLetters));

    std::vector<HealthState> states;
    std::vector<std::string> texts;
    if (const auto depth = Crossed(static_cast<double>(active), monitor.DepthWarning, monitor.DepthCritical)) {
        states.push_back(depth->first);
        texts.push_back(fmt::format("{} messages wait, past {}.", WholeNumber(active), WholeNumber(depth->second)));
    }
    if (const auto dead = Crossed(static_cast<double>(deadLetters), monitor.DeadLetterWarning, monitor.DeadLetterCritical)) {
        states.push_back(dead->first);
        texts.push_back(fmt::format("{} dead letters, past {}.", WholeNumber(deadLetters), WholeNumber(dead->second)));
    }
    if (!states.empty()) {
        judged.Findings.push_back(
            {AlertRule::AzureResource, monitor::HealthRules::Worst(states), fmt::format("{}", fmt::join(texts, " "))});
    }
    co_return judged;
}

}  // namespace wrenhold::ondrel
