#include "monitor/service/MonitorServiceLayout.h"

#include "core/text/Text.h"
#include "monitor/MonitorException.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace wrenhold::monitor::service {
namespace {

constexpr std::size_t NameLimit = 64;
constexpr std::string_view LabelPrefix = "com.wrenhold.";
constexpr std::string_view DefaultTitle = "Wrenhold SQL Tessmark";
constexpr std::string_view DefaultSummary =
    "Wrenhold SQL Tessmark collector: checks SQL Server and Azure SQL on a schedule and keeps the history.";
// Where Windows keeps programs and their shared data unless a machine moved them.
constexpr std::string_view WindowsProgramFiles = "C:\\Program Files";
constexpr std::string_view WindowsProgramData = "C:\\ProgramData";
constexpr std::string_view ServiceAccountPrefix = "NT SERVICE\\";
constexpr std::array<std::string_view, 4> WindowsBuiltInAccounts = {
    "LocalSystem", "NT AUTHORITY\\SYSTEM", "NT AUTHORITY\\LocalService", "NT AUTHORITY\\NetworkService"};

bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsLowerOrUnderscore(char c) noexcept { return (c >= 'a' && c <= 'z') || c == '_'; }

// A letter, then letters, digits and dashes.
bool MatchesNamePattern(std::string_view name) noexcept {
    if (name.empty() || !IsAsciiLetter(name.front())) return false;
    for (const char c : name.substr(1)) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '-') return false;
    }
    return true;
}

// A Linux user name: a lower-case letter or underscore, then up to 31 lower-case letters, digits,
// underscores and dashes.
bool MatchesUserPattern(std::string_view user) noexcept {
    if (user.empty() || user.size() > 32 || !IsLowerOrUnderscore(user.front())) return false;
    for (const char c : user.substr(1)) {
        if (!IsLowerOrUnderscore(c) && !IsAsciiDigit(c) && c != '-') return false;
    }
    return true;
}

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

std::string_view TrimSeparatorsEnd(std::string_view part) noexcept {
    while (!part.empty() && IsSeparator(part.back())) part.remove_suffix(1);
    return part;
}

std::string_view TrimSeparators(std::string_view part) noexcept {
    while (!part.empty() && IsSeparator(part.front())) part.remove_prefix(1);
    return TrimSeparatorsEnd(part);
}

void CheckWindowsAccount(std::string_view name, const std::string& account) {
    const bool accepted = account.ends_with('$') ||
                          text::EqualsIgnoreCase(account, fmt::format("{}{}", ServiceAccountPrefix, name)) ||
                          std::any_of(WindowsBuiltInAccounts.begin(), WindowsBuiltInAccounts.end(),
                                      [&](std::string_view known) { return text::EqualsIgnoreCase(account, known); });
    if (!accepted) {
        throw MonitorException(fmt::format(
            "Wrenhold never keeps a Windows password, so the service runs as its own account, {}{}, a group managed "
            "service account such as {}, or NT AUTHORITY\\NetworkService.",
            ServiceAccountPrefix, name, "EXAMPLE\\wrenhold$"));
    }
}

MonitorServiceLayout ForWindows(std::string_view name, const std::optional<std::string>& account,
                                const std::optional<std::string>& programFiles,
                                const std::optional<std::string>& programData) {
    if (account) CheckWindowsAccount(name, *account);
    constexpr auto windows = ServicePlatform::Windows;
    const std::string_view files = programFiles ? std::string_view(*programFiles) : WindowsProgramFiles;
    const std::string_view data = programData ? std::string_view(*programData) : WindowsProgramData;
    const std::string config = MonitorServiceLayout::Join(windows, {data, "Wrenhold", name});
    return MonitorServiceLayout{
        .Platform = windows,
        .Name = std::string(name),
        .ProgramFolder = MonitorServiceLayout::Join(windows, {files, "Wrenhold", name}),
        .ConfigFolder = config,
        .LogsFolder = MonitorServiceLayout::Join(windows, {config, "logs"}),
        .CredentialsFolder = MonitorServiceLayout::Join(windows, {config, "credentials"}),
        .DefinitionPath = std::nullopt,
        .Account = account ? *account : fmt::format("{}{}", ServiceAccountPrefix, name),
        .Title = std::string(DefaultTitle),
        .Summary = std::string(DefaultSummary),
    };
}

MonitorServiceLayout ForLinux(std::string_view name, const std::optional<std::string>& account) {
    if (account && !MatchesUserPattern(*account)) {
        throw MonitorException("The service's account is a Linux user name, such as sqlmonitor.");
    }
    const std::string config = fmt::format("/etc/wrenhold/{}", name);
    return MonitorServiceLayout{
        .Platform = ServicePlatform::Linux,
        .Name = std::string(name),
        .ProgramFolder = fmt::format("/opt/wrenhold/{}", name),
        .ConfigFolder = config,
        .LogsFolder = "",
        .CredentialsFolder = config + "/credentials",
        .DefinitionPath = fmt::format("/etc/systemd/system/{}.service", name),
        .Account = account ? *account : std::string(name),
        .Title = std::string(DefaultTitle),
        .Summary = std::string(DefaultSummary),
    };
}

MonitorServiceLayout ForMac(std::string_view name, const std::optional<std::string>& account) {
    if (account && *account != "root") {
        throw MonitorException(
            "On a Mac the service runs as root, which keeps its SQL login passwords in the System keychain.");
    }
    const std::string folder = fmt::format("/Library/Application Support/Wrenhold/{}", name);
    return MonitorServiceLayout{
        .Platform = ServicePlatform::Mac,
        .Name = std::string(name),
        .ProgramFolder = folder,
        .ConfigFolder = folder,
        .LogsFolder = "/Library/Logs/Wrenhold",
        .CredentialsFolder = folder,
        .DefinitionPath = fmt::format("/Library/LaunchDaemons/{}{}.plist", LabelPrefix, name),
        .Account = "root",
        .Title = std::string(DefaultTitle),
        .Summary = std::string(DefaultSummary),
    };
}

}  // namespace

std::string_view ToString(ServicePlatform platform) noexcept {
    switch (platform) {
        case ServicePlatform::Windows:
            return "Windows";
        case ServicePlatform::Linux:
            return "Linux";
        case ServicePlatform::Mac:
            return "Mac";
    }
    return "Unknown";
}

std::string MonitorServiceLayout::ProgramPath() const {
    return Join(Platform, {ProgramFolder, Platform == ServicePlatform::Windows ? "wrenhold.exe" : "wrenhold"});
}

std::string MonitorServiceLayout::Label() const { return fmt::format("{}{}", LabelPrefix, Name); }

std::string MonitorServiceLayout::LogFile() const {
    if (Platform == ServicePlatform::Linux) return "";
    return Join(Platform, {LogsFolder, Name + ".log"});
}

bool MonitorServiceLayout::DynamicUser() const { return Platform == ServicePlatform::Linux && Account == Name; }

std::string MonitorServiceLayout::WindowsServiceAccount() const {
    return fmt::format("{}{}", ServiceAccountPrefix, Name);
}

std::string MonitorServiceLayout::ToString() const {
    return fmt::format(
        "MonitorServiceLayout {{ Platform = {}, Name = {}, ProgramFolder = {}, ConfigFolder = {}, LogsFolder = {}, "
        "CredentialsFolder = {}, DefinitionPath = {}, Account = {}, Title = {}, Summary = {}, ProgramPath = {}, "
        "Label = {}, LogFile = {}, DynamicUser = {}, WindowsServiceAccount = {} }}",
        service::ToString(Platform), Name, ProgramFolder, ConfigFolder, LogsFolder, CredentialsFolder,
        DefinitionPath.value_or(""), Account, Title, Summary, ProgramPath(), Label(), LogFile(),
        DynamicUser() ? "True" : "False", WindowsServiceAccount());
}

MonitorServiceLayout MonitorServiceLayout::For(ServicePlatform platform, std::string_view name,
                                               const std::optional<std::string>& account,
                                               const std::optional<std::string>& programFiles,
                                               const std::optional<std::string>& programData) {
    CheckName(name);
    const std::optional<std::string> chosenAccount = text::TrimmedOrNone(account);
    switch (platform) {
        case ServicePlatform::Windows:
            return ForWindows(name, chosenAccount, programFiles, programData);
        case ServicePlatform::Linux:
            return ForLinux(name, chosenAccount);
        case ServicePlatform::Mac:
            return ForMac(name, chosenAccount);
    }
    throw std::invalid_argument("The service platform is not one of Windows, Linux and Mac.");
}

void MonitorServiceLayout::CheckName(std::string_view name) {
    if (text::IsBlank(name) || name.size() > NameLimit || !MatchesNamePattern(name)) {
        throw MonitorException(fmt::format(
            "A service's name is letters, digits and dashes, starting with a letter, up to {}, such as "
            "wrenhold-monitor.",
            NameLimit));
    }
}

std::string MonitorServiceLayout::Join(ServicePlatform platform, std::initializer_list<std::string_view> parts) {
    const char separator = platform == ServicePlatform::Windows ? '\\' : '/';
    std::string joined;
    bool first = true;
    for (const std::string_view part : parts) {
        if (!first) joined += separator;
        joined += first ? TrimSeparatorsEnd(part) : TrimSeparators(part);
        first = false;
    }
    return joined;
}

}  // namespace wrenhold::monitor::service
