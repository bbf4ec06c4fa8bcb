// The SNMP probe's reading and judging of the values a monitor lists.
#include "engine/probes/snmp/SnmpProbe.h"

#include "engine/probes/snmp/DecimalText.h"
#include "engine/probes/snmp/SnmpClient.h"
#include "engine/probes/snmp/SnmpTimeoutException.h"
#include "engine/project/OndrelException.h"
#include "monitor/HealthRules.h"

#include <fmt/format.h>

#include <utility>

namespace wrenhold::ondrel {
namespace {

using monitor::HealthRules;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

struct Judgement {
    HealthState State = HealthState::Ok;
    std::string Text;
};

// The judgement of a number against the value's limits, or none when it is within them. Upper
// limits are crossed from the limit itself up, lower ones from the limit itself down; a limit that
// is not set is never crossed, and a number that is not a number crosses none.
std::optional<Judgement> JudgeNumber(const DeviceValue& value, double number) {
    const auto crosses = [&](const std::optional<double>& limit) {
        return limit && (value.Below ? number <= *limit : number >= *limit);
    };
    const auto judged = [&](HealthState state, double limit) {
        return Judgement{state, fmt::format("{} is {}, {} {}.", value.Name, DecimalText(number, 2),
                                            value.Below ? "under" : "over", DecimalText(limit, 2))};
    };
    if (crosses(value.Critical)) return judged(HealthState::Critical, *value.Critical);
    if (crosses(value.Warning)) return judged(HealthState::Warning, *value.Warning);
    return std::nullopt;
}

std::optional<Judgement> JudgeValue(const DeviceValue& value, const SnmpValue& read, const std::string& words) {
    if (read.Missing()) {
        return Judgement{HealthState::Warning, value.Name + ": the device has nothing at " + value.Oid + "."};
    }
    if (!value.Warning && !value.Critical) return std::nullopt;
    const std::optional<double> number = read.AsNumber();
    if (!number) {
        return Judgement{HealthState::Warning,
                         value.Name + " is " + words + ", not a number, so its limits can not be judged."};
    }
    return JudgeNumber(value, *number);
}

AlertFinding Unread(const std::string& failure) {
    return {AlertRule::DeviceValue, HealthState::Warning, "The values could not be read: " + failure};
}

SnmpValue NoSuchObject() {
    return SnmpValue{.Tag = SnmpTag::NoSuchObject, .Number = {}, .Unsigned = {}, .Bytes = {}, .Oid = {}};
}

}  // namespace

boost::asio::awaitable<void> SnmpProbe::JudgeValuesAsync(const OndrelMonitor& monitor, SnmpClient& client,
                                                         std::vector<CheckDetail>& details,
                                                         std::vector<AlertFinding>& findings, core::CancelToken cancel) {
    if (monitor.Values.empty()) co_return;
    std::vector<std::string> oids;
    for (const DeviceValue& value : monitor.Values) oids.push_back(value.Oid);

    std::vector<SnmpBinding> answer;
    std::optional<std::string> failure;
    try {
        answer = co_await client.GetAsync(std::move(oids), cancel);
    } catch (const SnmpTimeoutException& e) {
        failure = e.what();
    } catch (const OndrelException& e) {
        failure = e.what();
    }
    if (failure) {
        findings.push_back(Unread(*failure));
        co_return;
    }

    // A device that answers with fewer values than asked has none for the rest.
    const SnmpValue none = NoSuchObject();
    std::vector<HealthState> states;
    std::string texts;
    for (std::size_t i = 0; i < monitor.Values.size(); ++i) {
        const DeviceValue& value = monitor.Values[i];
        const SnmpValue& read = i < answer.size() ? answer[i].Value : none;
        const std::string words = Cut(read.Words());
        details.push_back({value.Name, words});
        if (auto judgement = JudgeValue(value, read, words)) {
            states.push_back(judgement->State);
            texts += texts.empty() ? judgement->Text : " " + judgement->Text;
        }
    }
    if (!states.empty()) findings.push_back({AlertRule::DeviceValue, HealthRules::Worst(states), std::move(texts)});
}

}  // namespace wrenhold::ondrel
