// The SNMP probe's reading and judging of the IF-MIB interface table.
#include "engine/probes/snmp/SnmpProbe.h"

#include "core/text/Text.h"
#include "engine/probes/snmp/SnmpClient.h"
#include "engine/probes/snmp/SnmpTimeoutException.h"
#include "engine/project/OndrelException.h"
#include "monitor/HealthRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace wrenhold::ondrel {
namespace {

using monitor::HealthRules;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

constexpr auto IfDescr = "1.3.6.1.2.1.2.2.1.2";
constexpr auto IfName = "1.3.6.1.2.1.31.1.1.1.1";
constexpr auto IfAdminStatus = "1.3.6.1.2.1.2.2.1.7";
constexpr auto IfOperStatus = "1.3.6.1.2.1.2.2.1.8";
constexpr auto IfInErrors = "1.3.6.1.2.1.2.2.1.14";
constexpr auto IfOutErrors = "1.3.6.1.2.1.2.2.1.20";
constexpr auto IfHcInOctets = "1.3.6.1.2.1.31.1.1.1.6";
constexpr auto IfHcOutOctets = "1.3.6.1.2.1.31.1.1.1.10";
constexpr std::int32_t MostRows = 500;
constexpr std::size_t MostDownNames = 10;
constexpr std::int32_t StatusUp = 1;  // ifAdminStatus and ifOperStatus "up"

// A row index: one whole 32-bit decimal number, with blanks around it and a sign allowed.
std::optional<std::int32_t> ParseIndex(std::string_view text) {
    text = text::Trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int32_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return index;
}

bool IsUp(const SnmpValue* status) { return status != nullptr && status->Number == StatusUp; }

struct Judgement {
    HealthState State = HealthState::Ok;
    std::string Text;
};

// The words of one named interface, and its judgement when it has one.
std::optional<Judgement> JudgeOne(const SnmpProbe::InterfaceRow& row, const SnmpProbe::InterfaceCounters* before,
                                  double seconds, std::vector<CheckDetail>& details) {
    std::optional<std::uint64_t> errors;
    if (before != nullptr && row.Errors >= before->Errors) errors = row.Errors - before->Errors;

    std::string words = !row.Enabled ? "shut down" : row.Up ? "up" : "down";
    if (before != nullptr && seconds > 0 && row.InOctets >= before->InOctets && row.OutOctets >= before->OutOctets) {
        const double in = static_cast<double>(row.InOctets - before->InOctets) * 8.0 / seconds;
        const double out = static_cast<double>(row.OutOctets - before->OutOctets) * 8.0 / seconds;
        words += ", in " + SnmpProbe::Rate(in) + ", out " + SnmpProbe::Rate(out);
    }
    // Plural counts up to the largest 32-bit number; more errors than that read as that many.
    const auto count = static_cast<std::int32_t>(
        std::min<std::uint64_t>(errors.value_or(0), static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
    if (errors) {
        words += *errors == 0 ? ", no errors since the last check"
                              : ", " + HealthRules::Plural(count, "error") + " since the last check";
    }
    details.push_back({"Interface " + row.Name, std::move(words)});

    if (!row.Enabled || !row.Up) {
        return Judgement{HealthState::Critical, row.Name + " is " + (!row.Enabled ? "shut down" : "down") + "."};
    }
    if (errors.value_or(0) > 0) {
        return Judgement{HealthState::Warning, row.Name + " had " + HealthRules::Plural(count, "error") +
                                                   " since the last check."};
    }
    return std::nullopt;
}

}  // namespace

void SnmpProbe::Column::Set(std::int32_t index, SnmpValue value) {
    const auto [place, added] = values_.insert_or_assign(index, std::move(value));
    if (added) order_.push_back(index);
}

const SnmpValue* SnmpProbe::Column::Find(std::int32_t index) const {
    const auto found = values_.find(index);
    return found != values_.end() ? &found->second : nullptr;
}

boost::asio::awaitable<SnmpProbe::Column> SnmpProbe::ColumnAsync(SnmpClient& client, std::string columnOid,
                                                                 core::CancelToken cancel) {
    const std::string prefix = columnOid + ".";
    const std::vector<SnmpBinding> bindings = co_await client.WalkAsync(std::move(columnOid), MostRows, cancel);
    Column column;
    for (const SnmpBinding& binding : bindings) {
        if (!binding.Oid.starts_with(prefix)) continue;
        if (const auto index = ParseIndex(std::string_view(binding.Oid).substr(prefix.size()))) {
            column.Set(*index, binding.Value);
        }
    }
    co_return column;
}

std::uint64_t SnmpProbe::Count(const Column& column, std::int32_t index) {
    const SnmpValue* value = column.Find(index);
    if (value == nullptr) return 0;
    if (value->Unsigned) return *value->Unsigned;
    return value->Number && *value->Number > 0 ? static_cast<std::uint64_t>(*value->Number) : 0;
}

boost::asio::awaitable<SnmpProbe::Interfaces> SnmpProbe::InterfacesAsync(SnmpClient& client, core::CancelToken cancel) {
    std::string failure;
    try {
        const Column descriptions = co_await ColumnAsync(client, IfDescr, cancel);
        if (descriptions.Empty()) co_return Interfaces{};
        const Column names = co_await ColumnAsync(client, IfName, cancel);
        const Column admin = co_await ColumnAsync(client, IfAdminStatus, cancel);
        const Column oper = co_await ColumnAsync(client, IfOperStatus, cancel);
        const Column inErrors = co_await ColumnAsync(client, IfInErrors, cancel);
        const Column outErrors = co_await ColumnAsync(client, IfOutErrors, cancel);
        const Column inOctets = co_await ColumnAsync(client, IfHcInOctets, cancel);
        const Column outOctets = co_await ColumnAsync(client, IfHcOutOctets, cancel);

        Interfaces interfaces;
        for (const std::int32_t index : descriptions.Indexes()) {
            const SnmpValue* name = names.Find(index);
            const SnmpValue* enabled = admin.Find(index);
            std::string description = descriptions.Find(index)->Words();
            interfaces.Rows.push_back(InterfaceRow{
                .Index = index,
                .Name = name != nullptr ? name->Words() : description,
                .Description = std::move(description),
                .Enabled = enabled == nullptr || IsUp(enabled),
                .Up = IsUp(oper.Find(index)),
                .InOctets = Count(inOctets, index),
                .OutOctets = Count(outOctets, index),
                .Errors = Count(inErrors, index) + Count(outErrors, index),
            });
        }
        co_return interfaces;
    } catch (const SnmpTimeoutException& e) {
        failure = e.what();
    } catch (const OndrelException& e) {
        failure = e.what();
    }
    co_return Interfaces{.Rows = {}, .Failure = "The interfaces could not be read: " + failure};
}

void SnmpProbe::JudgeInterfaces(const OndrelMonitor& monitor, const std::vector<InterfaceRow>& rows,
                                const std::optional<std::string>& failure, const std::optional<Reading>& last,
                                std::chrono::system_clock::time_point nowUtc, std::vector<CheckDetail>& details,
                                std::vector<AlertFinding>& findings) {
    if (failure) {
        details.push_back({"Interfaces", *failure});
        if (!monitor.Interfaces.empty()) findings.push_back({AlertRule::Interfaces, HealthState::Warning, *failure});
        return;
    }

    if (!rows.empty()) {
        std::vector<std::string_view> down;
        std::size_t up = 0;
        for (const InterfaceRow& row : rows) {
            if (row.Up) ++up;
            if (row.Enabled && !row.Up && down.size() < MostDownNames) down.push_back(row.Name);
        }
        const std::string downWords = down.empty() ? "" : fmt::format("; down: {}", fmt::join(down, ", "));
        details.push_back({"Interfaces", fmt::format("{}, {} up{}", rows.size(), up, downWords)});
    }

    const double seconds = last ? std::chrono::duration<double>(nowUtc - last->AtUtc).count() : 0.0;
    // The first row that each name or description (case folded away) belongs to.
    std::unordered_map<std::string, const InterfaceRow*> byName;
    for (const InterfaceRow& row : rows) {
        byName.try_emplace(text::FoldCase(row.Name), &row);
        byName.try_emplace(text::FoldCase(row.Description), &row);
    }

    std::vector<Judgement> judgements;
    for (const std::string& wanted : monitor.Interfaces) {
        const auto found = byName.find(text::FoldCase(wanted));
        if (found == byName.end()) {
            judgements.push_back({HealthState::Warning, "There is no interface named " + wanted + "."});
            continue;
        }
        const InterfaceRow& row = *found->second;
        const InterfaceCounters* before = nullptr;
        if (last) {
            const auto counters = last->Counters.find(row.Index);
            if (counters != last->Counters.end()) before = &counters->second;
        }
        if (auto judgement = JudgeOne(row, before, seconds, details)) judgements.push_back(std::move(*judgement));
    }
    if (judgements.empty()) return;

    std::vector<HealthState> states;
    std::string texts;
    for (const Judgement& judgement : judgements) {
        states.push_back(judgement.State);
        texts += texts.empty() ? judgement.Text : " " + judgement.Text;
    }
    findings.push_back({AlertRule::Interfaces, HealthRules::Worst(states), std::move(texts)});
}

}  // namespace wrenhold::ondrel
