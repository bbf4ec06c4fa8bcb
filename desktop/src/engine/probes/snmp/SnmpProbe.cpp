#include "engine/probes/snmp/SnmpProbe.h"

#include "core/text/Text.h"
#include "engine/probes/snmp/DecimalText.h"
#include "engine/probes/snmp/SnmpClient.h"
#include "engine/probes/snmp/SnmpTimeoutException.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelException.h"
#include "monitor/HealthRules.h"
#include "monitor/alerts/AlertRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace wrenhold::ondrel {
namespace {

using monitor::HealthRules;
using monitor::alerts::AlertFinding;

constexpr auto SysDescr = "1.3.6.1.2.1.1.1.0";
constexpr auto SysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr auto SysName = "1.3.6.1.2.1.1.5.0";
constexpr std::int32_t Attempts = 2;
constexpr int HighestPort = 65535;

// The device's running time counts hundredths of a second; a duration counts 100-nanosecond ticks.
constexpr std::uint64_t TicksPerHundredth = 100'000;
// A 32-bit TimeTicks counter starts again at 0 after this many hundredths, about 497 days.
constexpr double TimeTicksWrap = 4'294'967'296.0;
// How far a wrapped running time may stand from where the elapsed time puts it: a minute for the
// moments between the check's start and the device's answer, and a hundredth of the elapsed time
// for a device clock that runs a little fast or slow.
constexpr double WrapSlackHundredths = 6'000.0;
constexpr double WrapSlackShare = 0.01;

std::string AuthName(SnmpAuth auth) {
    switch (auth) {
        case SnmpAuth::Md5: return "MD5";
        case SnmpAuth::Sha: return "SHA";
        case SnmpAuth::Sha256: return "SHA256";
        case SnmpAuth::Sha384: return "SHA384";
        case SnmpAuth::Sha512: return "SHA512";
        case SnmpAuth::None: break;
    }
    return "NONE";
}

std::string PrivacyName(SnmpPrivacy privacy) {
    switch (privacy) {
        case SnmpPrivacy::Des: return "DES";
        case SnmpPrivacy::Aes: return "AES";
        case SnmpPrivacy::None: break;
    }
    return "NONE";
}

// The port and time limit the check can be made with; anything else fails before a datagram is sent.
void CheckSettings(const OndrelMonitor& monitor) {
    if (monitor.Port < 1 || monitor.Port > HighestPort) {
        throw OndrelException(fmt::format(
            "The port {} is not a UDP port; give the snmp monitor a port from 1 to 65535, such as 161.", monitor.Port));
    }
    if (monitor.TimeoutSeconds < 1) {
        throw OndrelException(fmt::format(
            "The time limit of {} seconds leaves no time to ask the device; give the snmp monitor a timeoutSeconds of "
            "at least 1.",
            monitor.TimeoutSeconds));
    }
}

// A quarter of the check's time limit for each of the two attempts, from 1 to 5 seconds.
std::chrono::milliseconds AttemptTimeout(std::int32_t timeoutSeconds) {
    const std::int64_t quarter = static_cast<std::int64_t>(timeoutSeconds) * 250;
    return std::chrono::milliseconds(std::clamp<std::int64_t>(quarter, 1'000, 5'000));
}

// The running time as a duration. A count no 64-bit tick counter can hold is no running time a
// device can have, and fails the check in words.
HealthRules::Ticks RunningDuration(std::uint64_t hundredths) {
    if (hundredths > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / TicksPerHundredth) {
        throw OndrelException(fmt::format(
            "The device reports a running time of {} hundredths of a second, more than any device can have run. Check "
            "its SNMP agent.",
            hundredths));
    }
    return HealthRules::Ticks(static_cast<std::int64_t>(hundredths * TicksPerHundredth));
}

std::vector<std::string> SystemOids() { return {SysDescr, SysUpTime, SysName}; }

// What the system GET told of the device.
struct System {
    std::string Name;
    std::optional<std::string> Description;
    std::optional<std::uint64_t> RunningTime;  // hundredths of a second
    std::optional<std::string> UpFor;
};

System ReadSystem(const OndrelMonitor& monitor, const std::vector<SnmpBinding>& values) {
    System device;
    device.Name = values.size() >= 3 && !values[2].Value.Missing() ? values[2].Value.Words() : monitor.Address;
    if (!values.empty() && !values[0].Value.Missing()) device.Description = SnmpProbe::Cut(values[0].Value.Words());
    if (values.size() >= 2) device.RunningTime = values[1].Value.Unsigned;
    if (device.RunningTime) device.UpFor = HealthRules::Age(RunningDuration(*device.RunningTime));
    return device;
}

std::vector<CheckDetail> SystemDetails(const System& device, const std::string& signIn) {
    std::vector<CheckDetail> details{{"Name", device.Name}};
    if (device.Description) details.push_back({"Description", *device.Description});
    if (device.UpFor) details.push_back({"Up for", *device.UpFor});
    details.push_back({"Signs in", signIn});
    return details;
}

CheckDetail RestartDetail(std::chrono::system_clock::time_point lastUtc) {
    return {"Restarted", "since the last check, " + monitor::alerts::AlertRules::Time(lastUtc)};
}

SnmpProbe::Reading NewReading(std::chrono::system_clock::time_point nowUtc, std::optional<std::uint64_t> runningTime,
                              const std::vector<SnmpProbe::InterfaceRow>& rows) {
    SnmpProbe::Reading reading{.AtUtc = nowUtc, .OndrelTime = runningTime.value_or(0), .Counters = {}};
    for (const SnmpProbe::InterfaceRow& row : rows) {
        reading.Counters.insert_or_assign(row.Index, SnmpProbe::InterfaceCounters{row.InOctets, row.OutOctets, row.Errors});
    }
    return reading;
}

ProbeResult NotSaved(const std::string& hint) {
    return ProbeResult{.Up = false, .Summary = hint, .Error = "The password is not saved.", .Failed = true};
}

ProbeResult Unanswered(const std::string& message) {
    return ProbeResult{.Up = false, .Summary = message, .Error = "No answer."};
}

ProbeResult Refused(const std::string& message) {
    return ProbeResult{.Up = false, .Summary = message, .Error = message, .Failed = true};
}

std::string Joined(const std::vector<AlertFinding>& findings) {
    std::string text;
    for (const AlertFinding& finding : findings) {
        text += text.empty() ? finding.Message : " " + finding.Message;
    }
    return text;
}

ProbeResult Answered(const System& device, double ms, bool restarted, const std::vector<SnmpProbe::InterfaceRow>& rows,
                     std::vector<CheckDetail> details, std::vector<AlertFinding> findings) {
    std::string summary = fmt::format("{} answered in {}{}{}.", device.Name, OndrelCheck::Milliseconds(ms),
                                      device.UpFor ? ", up for " + *device.UpFor : std::string(),
                                      restarted ? ", restarted since the last check" : "");
    if (!rows.empty()) {
        const auto up = std::ranges::count_if(rows, &SnmpProbe::InterfaceRow::Up);
        summary += fmt::format(" {}, {} up.", HealthRules::Plural(static_cast<std::int32_t>(rows.size()), "interface"), up);
    }
    if (!findings.empty()) summary += " " + Joined(findings);

    ProbeResult result{.Up = true, .Summary = std::move(summary), .ResponseMs = ms,
                       .Details = SharedList<CheckDetail>(std::move(details))};
    if (!findings.empty()) result.Findings = SharedList<AlertFinding>(std::move(findings));
    return result;
}

}  // namespace

SnmpProbe::SnmpProbe(const OndrelSecrets* secrets, HintFunction hint, std::string community)
    : secrets_(secrets),
      hint_(hint ? std::move(hint)
                 : [](const OndrelMonitor& monitor) { return OndrelSecrets::Hint(monitor, std::nullopt, std::nullopt); }),
      community_(std::move(community)) {}

SnmpProbe::SignIn SnmpProbe::Credentials(const OndrelMonitor& monitor) const {
    const std::optional<std::string> saved = secrets_ != nullptr ? secrets_->Get(monitor) : std::nullopt;
    if (!monitor.SnmpV3) {
        return SignIn{
            .Credentials = SnmpCredentials{.V3 = false, .Community = saved.value_or(community_), .User = {},
                                           .Auth = SnmpAuth::None, .AuthPassword = std::nullopt,
                                           .Privacy = SnmpPrivacy::None, .PrivacyPassword = std::nullopt},
            .Words = saved ? "v2c with the community saved"
                           : fmt::format("v2c with the community {}, as none is saved", community_),
        };
    }
    if (monitor.Auth != SnmpAuth::None && !saved) {
        return SignIn{.Problem = hint_(monitor)};
    }

    const bool privacy = monitor.Privacy != SnmpPrivacy::None;
    const std::optional<std::string> privacyPassword =
        privacy && secrets_ != nullptr ? secrets_->GetPrivacy(monitor) : std::nullopt;
    const std::string user = monitor.User.value_or("");
    std::string words = "v3 as " + user + ", " +
                        (monitor.Auth == SnmpAuth::None ? std::string("unsigned") : "signed with " + AuthName(monitor.Auth));
    if (privacy) {
        words += ", private with " + PrivacyName(monitor.Privacy);
        if (!privacyPassword) words += ", with the sign-in password, as no privacy password is saved";
    }
    return SignIn{
        .Credentials = SnmpCredentials{.V3 = true,
                                       .Community = community_,
                                       .User = user,
                                       .Auth = monitor.Auth,
                                       .AuthPassword = saved,
                                       .Privacy = monitor.Privacy,
                                       .PrivacyPassword = privacyPassword ? privacyPassword : saved},
        .Words = std::move(words),
    };
}

boost::asio::awaitable<ProbeResult> SnmpProbe::CheckAsync(const OndrelMonitor& monitor,
                                                          std::chrono::system_clock::time_point nowUtc,
                                                          core::CancelToken cancel) {
    CheckSettings(monitor);
    SignIn signIn = Credentials(monitor);
    if (!signIn.Credentials) co_return NotSaved(*signIn.Problem);
    SnmpClient client(monitor.Address, monitor.Port, std::move(*signIn.Credentials),
                      AttemptTimeout(monitor.TimeoutSeconds), Attempts);

    const auto started = std::chrono::steady_clock::now();
    std::vector<SnmpBinding> system;
    try {
        system = co_await client.GetAsync(SystemOids(), cancel);
    } catch (const SnmpTimeoutException& e) {
        co_return Unanswered(e.what());
    } catch (const OndrelException& e) {
        co_return Refused(e.what());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    const System device = ReadSystem(monitor, system);
    std::vector<CheckDetail> details = SystemDetails(device, *signIn.Words);
    std::optional<Reading> last = LastReading(monitor);
    const bool restarted = last && device.RunningTime && Restarted(*last, *device.RunningTime, nowUtc);
    if (restarted) {
        details.push_back(RestartDetail(last->AtUtc));
        // Counters start afresh with the device, so nothing is counted against the last reading.
        last.reset();
    }

    const Interfaces interfaces = co_await InterfacesAsync(client, cancel);
    std::vector<AlertFinding> findings;
    JudgeInterfaces(monitor, interfaces.Rows, interfaces.Failure, last, nowUtc, details, findings);
    co_await JudgeValuesAsync(monitor, client, details, findings, cancel);
    Remember(monitor, NewReading(nowUtc, device.RunningTime, interfaces.Rows));
    co_return Answered(device, ms, restarted, interfaces.Rows, std::move(details), std::move(findings));
}

bool SnmpProbe::Restarted(const Reading& last, std::uint64_t runningTime, std::chrono::system_clock::time_point nowUtc) {
    if (runningTime >= last.OndrelTime) return false;
    const double elapsed = std::chrono::duration<double>(nowUtc - last.AtUtc).count() * 100.0;
    if (elapsed <= 0 || static_cast<double>(last.OndrelTime) >= TimeTicksWrap) return true;
    // Where a counter that kept counting since the last reading stands now, once past its top.
    const double wrapped = static_cast<double>(last.OndrelTime) + elapsed - TimeTicksWrap;
    const double slack = WrapSlackHundredths + elapsed * WrapSlackShare;
    return std::fabs(static_cast<double>(runningTime) - wrapped) > slack;
}

std::string SnmpProbe::Rate(double bitsPerSecond) {
    if (bitsPerSecond >= 1e9) return DecimalText(bitsPerSecond / 1e9, 2) + " Gbit/s";
    if (bitsPerSecond >= 1e6) return DecimalText(bitsPerSecond / 1e6, 1) + " Mbit/s";
    if (bitsPerSecond >= 1e3) return DecimalText(bitsPerSecond / 1e3, 1) + " kbit/s";
    return DecimalText(bitsPerSecond, 0) + " bit/s";
}

std::string SnmpProbe::Cut(std::string_view text) { return std::string(text::CutUtf16(text, TextLength)); }

std::optional<SnmpProbe::Reading> SnmpProbe::LastReading(const OndrelMonitor& monitor) const {
    const std::string key = text::FoldCase(monitor.Name);
    const std::lock_guard lock(readingsMutex_);
    const auto found = readings_.find(key);
    if (found == readings_.end()) return std::nullopt;
    return found->second;
}

void SnmpProbe::Remember(const OndrelMonitor& monitor, Reading reading) {
    std::string key = text::FoldCase(monitor.Name);
    const std::lock_guard lock(readingsMutex_);
    readings_.insert_or_assign(std::move(key), std::move(reading));
}

}  // namespace wrenhold::ondrel
