#include "monitor/alerts/AlertProjectFile.h"

#include "core/text/IgnoreCaseSet.h"
#include "core/text/Text.h"
#include "monitor/MonitorProjectException.h"
#include "monitor/alerts/AlertRules.h"

#include <fmt/format.h>

#include <algorithm>

namespace wrenhold::monitor::alerts {
namespace {

// A well-known public SMTP server, to show what the missing setting looks like.
constexpr std::string_view ExampleSmtpServer = "smtp.office365.com";

[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
    throw MonitorProjectException(path, problem, 0, 0);
}

// The trimmed, lower-cased word; blank counts as absent and gives the fallback.
std::string WordOr(const std::optional<std::string>& word, std::string_view fallback) {
    return text::ToLower(text::TrimmedOrNone(word).value_or(std::string(fallback)));
}

std::optional<AlertLevel> ParseLevel(const std::optional<std::string>& word) {
    const std::string folded = text::ToLower(text::Trim(word.value_or("")));
    if (folded == "off") return AlertLevel::Off;
    if (folded == "warning") return AlertLevel::Warning;
    if (folded == "critical") return AlertLevel::Critical;
    return std::nullopt;
}

std::string LevelWord(AlertLevel level) {
    switch (level) {
        case AlertLevel::Off: return "off";
        case AlertLevel::Critical: return "critical";
        case AlertLevel::Warning: break;
    }
    return "warning";
}

std::string KindWord(AlertChannelKind kind) {
    switch (kind) {
        case AlertChannelKind::Teams: return "teams";
        case AlertChannelKind::Slack: return "slack";
        case AlertChannelKind::Email: break;
    }
    return "email";
}

bool HasAt(std::string_view address) { return address.find('@') != std::string_view::npos; }

std::int32_t ReadRepeatMinutes(const MonitorProjectAlerts& alerts, const std::string& path) {
    const std::int32_t minutes = alerts.RepeatMinutes.value_or(AlertSettings::DefaultRepeatMinutes);
    if (minutes != 0 &&
        (minutes < AlertProjectFile::LowestRepeatMinutes || minutes > AlertProjectFile::HighestRepeatMinutes)) {
        Fail(path, fmt::format("alerts repeatMinutes must be 0, for never, or from {} to {}, a week.",
                               AlertProjectFile::LowestRepeatMinutes, AlertProjectFile::HighestRepeatMinutes));
    }
    return minutes;
}

std::string AllRuleKeys() {
    std::string keys;
    for (const AlertRuleRow& row : AlertRules::Table()) {
        if (!keys.empty()) keys += ", ";
        keys += row.Key;
    }
    return keys;
}

std::map<AlertRule, AlertLevel> ReadLevels(const MonitorProjectAlerts& alerts, const std::string& path) {
    std::map<AlertRule, AlertLevel> levels;
    if (!alerts.Rules) return levels;
    for (const auto& [key, word] : *alerts.Rules) {
        const auto rule = AlertRules::Parse(key);
        if (!rule) {
            Fail(path, fmt::format("alerts rules has \"{}\", which is not a rule. The rules are {}.", key,
                                   AllRuleKeys()));
        }
        const auto level = ParseLevel(word);
        if (!level) {
            Fail(path, fmt::format("alerts rule {} must be off, warning or critical.", AlertRules::NameOf(*rule)));
        }
        levels.insert_or_assign(*rule, *level);  // of two keys naming one rule, the later counts
    }
    return levels;
}

std::vector<AlertChannel> ReadChannels(const MonitorProjectAlerts& alerts, const std::string& path) {
    std::vector<AlertChannel> channels;
    if (!alerts.Channels) return channels;
    text::IgnoreCaseSet names;
    for (const auto& element : *alerts.Channels) {
        if (!element) Fail(path, "each alert channel needs a \"name\" and a \"type\".");
        AlertChannel channel = AlertProjectFile::ReadChannel(*element, path);
        if (!names.Add(channel.Name)) {
            Fail(path, fmt::format("two alert channels are named {}. Give each its own \"name\", as its secret is kept "
                                   "under it.",
                                   channel.Name));
        }
        channels.push_back(std::move(channel));
    }
    return channels;
}

bool HasEmailKeys(const MonitorProjectChannel& channel) {
    return channel.SmtpServer || channel.Port || channel.Security || channel.From || channel.To || channel.User;
}

std::vector<std::string> ReadRecipients(const MonitorProjectChannel& channel, const std::string& name,
                                        const std::string& path) {
    std::vector<std::string> recipients;
    for (const auto& entry : channel.To.value_or(core::TextList{})) {
        if (auto address = text::TrimmedOrNone(entry)) recipients.push_back(std::move(*address));
    }
    if (recipients.empty() || !std::ranges::all_of(recipients, HasAt)) {
        Fail(path, fmt::format("alert channel {} needs \"to\": a list of email addresses.", name));
    }
    return recipients;
}

void ReadEmail(const MonitorProjectChannel& file, AlertChannel& channel, const std::string& path) {
    const std::string& name = channel.Name;
    channel.SmtpServer = text::TrimmedOrNone(file.SmtpServer);
    if (!channel.SmtpServer) {
        Fail(path, fmt::format("alert channel {} sends email, so it needs an \"smtpServer\", such as {}.", name,
                               ExampleSmtpServer));
    }
    channel.From = text::TrimmedOrNone(file.From);
    if (!channel.From || !HasAt(*channel.From)) {
        Fail(path, fmt::format("alert channel {} needs a \"from\" email address.", name));
    }
    channel.To = ReadRecipients(file, name, path);
    channel.Port = file.Port.value_or(AlertChannel::DefaultPort);
    if (channel.Port < 1 || channel.Port > 65535) {
        Fail(path, fmt::format("port for alert channel {} must be from 1 to 65535.", name));
    }
    const std::string security = WordOr(file.Security, "starttls");
    if (security == "starttls") channel.Security = SmtpSecurity::StartTls;
    else if (security == "none") channel.Security = SmtpSecurity::None;
    else Fail(path, fmt::format("security for alert channel {} must be startTls or none.", name));
    channel.User = text::TrimmedOrNone(file.User);
    if (channel.User && channel.Security == SmtpSecurity::None) {
        Fail(path, fmt::format("alert channel {} signs in as {}, so it needs security startTls: its password is never "
                               "sent in the clear.",
                               name, *channel.User));
    }
}

}  // namespace

AlertSettings AlertProjectFile::Read(const std::optional<MonitorProjectAlerts>& alerts, const std::string& path) {
    if (!alerts) return {};
    AlertSettings settings;
    settings.RepeatMinutes = ReadRepeatMinutes(*alerts, path);
    settings.Levels = ReadLevels(*alerts, path);
    settings.Channels = ReadChannels(*alerts, path);
    settings.SendResolved = alerts->SendResolved.value_or(true);
    return settings;
}

AlertChannel AlertProjectFile::ReadChannel(const MonitorProjectChannel& file, const std::string& path) {
    AlertChannel channel;
    const auto name = text::TrimmedOrNone(file.Name);
    if (!name) Fail(path, "each alert channel needs a \"name\".");
    channel.Name = *name;

    const std::string kind = text::ToLower(text::Trim(file.Type.value_or("")));
    if (kind == "email") channel.Kind = AlertChannelKind::Email;
    else if (kind == "teams") channel.Kind = AlertChannelKind::Teams;
    else if (kind == "slack") channel.Kind = AlertChannelKind::Slack;
    else Fail(path, fmt::format("alert channel {} needs a \"type\": email, teams or slack.", *name));

    const std::string minimum = WordOr(file.MinimumState, "warning");
    if (minimum == "warning") channel.MinimumState = HealthState::Warning;
    else if (minimum == "critical") channel.MinimumState = HealthState::Critical;
    else Fail(path, fmt::format("minimumState for alert channel {} must be warning or critical.", *name));

    if (channel.Kind == AlertChannelKind::Email) {
        ReadEmail(file, channel, path);
    } else if (HasEmailKeys(file)) {
        Fail(path, fmt::format("alert channel {} is {}, so it has no smtpServer, port, security, from, to or user. Its "
                               "webhook address is kept in the secure store.",
                               *name, kind));
    }
    return channel;
}

std::optional<MonitorProjectAlerts> AlertProjectFile::ToFile(const AlertSettings& settings) {
    core::TextMap rules;
    for (const AlertRule rule : AlertRules::All()) {
        const AlertLevel level = settings.LevelOf(rule);
        if (level != AlertRules::DefaultLevel(rule)) rules.emplace_back(AlertRules::NameOf(rule), LevelWord(level));
    }
    const bool repeats = settings.RepeatMinutes != AlertSettings::DefaultRepeatMinutes;
    if (!repeats && settings.SendResolved && rules.empty() && settings.Channels->empty()) return std::nullopt;

    MonitorProjectAlerts alerts;
    if (repeats) alerts.RepeatMinutes = settings.RepeatMinutes;
    if (!settings.SendResolved) alerts.SendResolved = false;
    if (!rules.empty()) alerts.Rules = std::move(rules);
    if (!settings.Channels->empty()) {
        auto& channels = alerts.Channels.emplace();
        for (const AlertChannel& channel : *settings.Channels) channels.emplace_back(ToFile(channel));
    }
    return alerts;
}

MonitorProjectChannel AlertProjectFile::ToFile(const AlertChannel& channel) {
    MonitorProjectChannel file;
    file.Name = channel.Name;
    file.Type = KindWord(channel.Kind);
    if (channel.MinimumState == HealthState::Critical) file.MinimumState = "critical";
    if (channel.Kind != AlertChannelKind::Email) return file;

    file.SmtpServer = channel.SmtpServer;
    if (channel.Port != AlertChannel::DefaultPort) file.Port = channel.Port;
    if (channel.Security == SmtpSecurity::None) file.Security = "none";
    file.From = channel.From;
    if (channel.To) file.To = core::TextList((*channel.To)->begin(), (*channel.To)->end());
    file.User = channel.User;
    return file;
}

}  // namespace wrenhold::monitor::alerts
