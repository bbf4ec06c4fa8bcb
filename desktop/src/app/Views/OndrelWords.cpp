#include "app/Views/OndrelWords.h"

#include "core/text/Text.h"
#include "engine/probes/aws/AwsArn.h"
#include "engine/probes/aws/AzureProbe.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProject.h"
#include "engine/project/OndrelSettings.h"
#include "engine/store/OndrelFigure.h"
#include "monitor/HealthRules.h"

#include <QDateTime>
#include <QLocale>

#include <fmt/format.h>

namespace wrenhold::desktop {
namespace {

using monitor::HealthRules;
using ondrel::OndrelKind;

// ":" and the port when it is above 0, the kind's default otherwise going unsaid.
std::string PortWhenSet(std::int32_t port) { return port > 0 ? fmt::format(":{}", port) : std::string(); }

std::string AzureWhere(const std::string& id) {
    const auto type = ondrel::AzureProbe::TypeOf(id);
    const std::string_view words = type ? ondrel::AzureProbe::Words(*type) : std::string_view("resource");
    return fmt::format("{} {}", words, ondrel::AzureProbe::Short(id));
}

std::string AwsWhere(const std::string& address) {
    const auto arn = ondrel::AwsArn::Parse(address);
    if (!arn) return address;
    return fmt::format("{} {}", ondrel::AwsArn::Words(arn->Type), arn->Short());
}

// The number as the user's locale groups its digits, with no decimals.
std::string Grouped(std::int32_t count) { return QLocale().toString(count).toStdString(); }

}  // namespace

std::string OndrelWords::State(std::optional<monitor::HealthState> state) {
    if (!state) return "not checked yet";
    switch (*state) {
        case monitor::HealthState::Ok: return "fine";
        case monitor::HealthState::Warning: return "warning";
        case monitor::HealthState::Critical: return "down";
        case monitor::HealthState::Failed: return "failed";
        case monitor::HealthState::NotAvailable: break;
    }
    return "not checked yet";
}

std::string OndrelWords::Kind(OndrelKind kind) {
    switch (kind) {
        case OndrelKind::Url: return "URL";
        case OndrelKind::Dns: return "DNS";
        case OndrelKind::Ftp: return "FTP";
        case OndrelKind::Host: return "host";
        case OndrelKind::Snmp: return "SNMP device";
        case OndrelKind::Azure: return "Azure resource";
        case OndrelKind::Aws: return "AWS resource";
        default: return ondrel::OndrelProject::KindName(kind);
    }
}

std::string OndrelWords::Where(const ondrel::OndrelMonitor& monitor) {
    switch (monitor.Kind) {
        case OndrelKind::Certificate: return monitor.Address + PortWhenSet(monitor.Port);
        case OndrelKind::Port: return fmt::format("{}:{}", monitor.Address, monitor.Port);
        case OndrelKind::Dns: {
            std::string words = fmt::format("{} record of {}", monitor.RecordType, monitor.Address);
            if (monitor.Resolver) words += " at " + *monitor.Resolver;
            return words;
        }
        case OndrelKind::Mail:
        case OndrelKind::Ftp:
            return fmt::format("{} on {}{}", text::ToUpper(monitor.Protocol), monitor.Address,
                               PortWhenSet(monitor.Port));
        case OndrelKind::Heartbeat:
            return fmt::format("due {}, {} grace", monitor.Address,
                               HealthRules::Plural(monitor.GraceMinutes, "minute"));
        case OndrelKind::Host:
            return fmt::format("{}, reports every minute, {} grace", monitor.Address,
                               HealthRules::Plural(monitor.GraceMinutes, "minute"));
        case OndrelKind::Blacklist: {
            std::string words = monitor.Address + " on the blacklists";
            if (monitor.Resolver) words += " through " + *monitor.Resolver;
            return words;
        }
        case OndrelKind::Snmp:
            return fmt::format("{}:{} over SNMP {}", monitor.Address, monitor.Port, monitor.SnmpV3 ? "v3" : "v2c");
        case OndrelKind::Azure: return AzureWhere(monitor.Address);
        case OndrelKind::Aws: return AwsWhere(monitor.Address);
        case OndrelKind::Url:
        case OndrelKind::Domain:
        case OndrelKind::Ping: break;
    }
    return monitor.Address;
}

std::string OndrelWords::Every(const ondrel::OndrelMonitor& monitor, const ondrel::OndrelSettings& settings) {
    const std::int32_t seconds = monitor.IntervalSeconds > 0 ? monitor.IntervalSeconds : settings.IntervalSeconds;
    constexpr std::int32_t hour = 3600;
    constexpr std::int32_t minute = 60;
    std::int32_t count = seconds / minute;
    std::string_view unit = "minute";
    if (seconds % hour == 0) {
        count = seconds / hour;
        unit = "hour";
    } else if (seconds % minute != 0) {
        count = seconds;
        unit = "second";
    }
    if (count == 1) return fmt::format("every {}", unit);
    return "every " + HealthRules::Plural(count, unit);
}

std::string OndrelWords::Ago(Time then, Time now) {
    const auto age = now - then;
    if (age < std::chrono::seconds(60)) return "just now";
    return HealthRules::Age(age) + " ago";
}

std::string OndrelWords::Local(Time time) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(since.count(), Qt::UTC).toLocalTime();
    return QLocale().toString(local, QLocale::ShortFormat).toStdString();
}

std::string OndrelWords::Percent(const std::optional<ondrel::OndrelFigure>& figure) {
    const auto percent = figure ? figure->Percent() : std::nullopt;
    if (!percent) return "-";
    // At most two decimals, trailing zeros and a bare point left out.
    std::string digits = fmt::format("{:.2f}", *percent);
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    return digits + "%";
}

std::string OndrelWords::Counted(const std::optional<ondrel::OndrelFigure>& figure) {
    if (!figure || figure->Checks == 0) return "No checks";
    const std::string checks = figure->Checks == 1 ? "1 check" : Grouped(figure->Checks) + " checks";
    return fmt::format("{}, {} down", checks, Grouped(figure->Down));
}

}  // namespace wrenhold::desktop
