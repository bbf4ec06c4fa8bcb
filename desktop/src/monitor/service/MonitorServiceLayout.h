#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::monitor::service {

enum class ServicePlatform { Windows = 0, Linux = 1, Mac = 2 };

// Where an installed collector service of the command-line tool lives on one platform: its folders,
// the file that defines it to the system, the account it runs as and the words it is shown with. The
// tool installs the service; nothing here creates or writes what a layout names.
struct MonitorServiceLayout {
    ServicePlatform Platform = ServicePlatform::Linux;
    std::string Name;
    std::string ProgramFolder;
    std::string ConfigFolder;
    std::string LogsFolder;  // empty on Linux, where the journal keeps the log
    std::string CredentialsFolder;
    std::optional<std::string> DefinitionPath;  // the systemd unit or launch daemon list; none on Windows
    std::string Account;
    std::string Title;
    std::string Summary;

    friend bool operator==(const MonitorServiceLayout&, const MonitorServiceLayout&) = default;

    // The installed program.
    [[nodiscard]] std::string ProgramPath() const;
    // The launch daemon's label: the maker's reverse-domain prefix and the name.
    [[nodiscard]] std::string Label() const;
    // The service's log file; empty on Linux.
    [[nodiscard]] std::string LogFile() const;
    // Whether systemd makes the service's user on the fly (Linux, running as a user named as the service).
    [[nodiscard]] bool DynamicUser() const;
    // The service's own Windows virtual account.
    [[nodiscard]] std::string WindowsServiceAccount() const;
    // The stored members and then the computed ones, as "MonitorServiceLayout { Platform = Linux, ... }".
    [[nodiscard]] std::string ToString() const;

    // The layout of the named service on the platform, running as the account (none or blank: the
    // platform's default). The folders matter only on Windows and default to the system's. Throws
    // MonitorException, with words the user can act on, for a name or account the platform refuses.
    [[nodiscard]] static MonitorServiceLayout For(ServicePlatform platform, std::string_view name,
                                                  const std::optional<std::string>& account = std::nullopt,
                                                  const std::optional<std::string>& programFiles = std::nullopt,
                                                  const std::optional<std::string>& programData = std::nullopt);

    // Throws MonitorException unless the name is letters, digits and dashes, starting with a letter,
    // at most 64 characters.
    static void CheckName(std::string_view name);

    // Joins path parts with the platform's separator, dropping the separators at the parts' edges (the
    // first part keeps its leading ones), so that no separator is ever doubled.
    [[nodiscard]] static std::string Join(ServicePlatform platform, std::initializer_list<std::string_view> parts);
};

[[nodiscard]] std::string_view ToString(ServicePlatform platform) noexcept;

}  // namespace wrenhold::monitor::service
