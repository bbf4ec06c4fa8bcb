#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/project/MonitorEnums.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelSettings.h"
#include "engine/project/SharedList.h"
#include "engine/status/MaintenanceWindow.h"
#include "engine/status/StatusPageSettings.h"
#include "monitor/WatchedServer.h"
#include "monitor/alerts/AlertSettings.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::ondrel {

// A loaded project file: its history store, monitors, settings, alerts, planned maintenance and
// status page. Immutable; compares member by member, the monitor and maintenance lists by identity.
struct OndrelProject {
    std::string Path;  // as given to Parse; the full path when loaded
    std::string Name;
    std::optional<monitor::WatchedServer> Store;
    SharedList<OndrelMonitor> Monitors;
    OndrelSettings Settings;
    monitor::alerts::AlertSettings Alerts;
    SharedList<MaintenanceWindow> Maintenance;
    std::optional<StatusPageSettings> StatusPage;

    friend bool operator==(const OndrelProject&, const OndrelProject&) = default;

    // Reading and writing project files.

    // The most bytes a project file may hold: far above the largest project the program is built
    // for (64,000 monitors take about 80 MB), and a bound on what a load reads and keeps.
    static constexpr std::size_t MaxFileBytes = std::size_t{256} << 20;

    // The project of the file at `path` (made full against the current folder), read as UTF-8
    // unless a byte-order mark says otherwise. A missing file is core::FileNotFoundException
    // ("Project file not found: " and the full path); a path that leads to anything but a regular
    // file, or to one larger than MaxFileBytes, is refused unread with a monitor::MonitorProjectException
    // that says why; other read errors are the system's.
    [[nodiscard]] static boost::asio::awaitable<OndrelProject> LoadAsync(core::Runtime& runtime, std::string path,
                                                                         core::CancelToken token);

    // Writes a new project file from its parts and gives its full path. The text is read back first;
    // a problem stops the save before anything is written. The file is replaced whole, through a
    // temporary file beside it, so that no reader ever sees half of it.
    [[nodiscard]] static boost::asio::awaitable<std::string> SaveAsync(
        core::Runtime& runtime, std::string path, std::string name, std::optional<monitor::WatchedServer> store,
        std::vector<OndrelMonitor> monitors, OndrelSettings settings, core::CancelToken token,
        std::optional<monitor::alerts::AlertSettings> alerts = std::nullopt,
        std::vector<MaintenanceWindow> maintenance = {}, std::optional<StatusPageSettings> statusPage = std::nullopt);

    // The project of a text; `path` names the file in messages, gives the default name and the
    // folder of the listener's certificate and key. Problems are monitor::MonitorProjectException.
    // The time taken grows in proportion to the text; a cancelled token ends it early with
    // core::OperationCanceledException.
    [[nodiscard]] static OndrelProject Parse(std::string_view text, const std::string& path,
                                             const core::CancelToken& token = {});

    // The file's text with every default left out, ending with CR LF.
    [[nodiscard]] static std::string ToJson(const std::string& name, const std::optional<monitor::WatchedServer>& store,
                                            std::span<const OndrelMonitor> monitors, const OndrelSettings& settings,
                                            const std::optional<monitor::alerts::AlertSettings>& alerts = std::nullopt,
                                            std::span<const MaintenanceWindow> maintenance = {},
                                            const std::optional<StatusPageSettings>& statusPage = std::nullopt);

    // The monitor of that name (trimmed, any case), or an OndrelException listing the monitors.
    [[nodiscard]] const OndrelMonitor& Find(std::string_view name) const;

    // The name of a project whose file names none: the file name without ".ondrel.json" or its extension.
    [[nodiscard]] static std::string DefaultName(const std::string& path);

    [[nodiscard]] static std::string KindName(OndrelKind kind);
    [[nodiscard]] static std::optional<OndrelKind> ParseKind(const std::optional<std::string>& word);

    // Keys and addresses the collector uses for the same project.

    // "ondrel:", the project's name and "|" and the monitor's name, each trimmed and lower-cased.
    [[nodiscard]] static std::string KeyOf(std::string_view projectName, std::string_view monitorName);
    [[nodiscard]] static std::string KeyOf(const OndrelProject& project, const OndrelMonitor& monitor);
    // The start every monitor key of this project shares.
    [[nodiscard]] std::string StoreKey() const;
    // How callers reach the collector's listener.
    [[nodiscard]] std::string ListenerAddress() const;
    [[nodiscard]] static std::optional<std::string> HeartbeatAddress(const OndrelProject& project,
                                                                     const OndrelMonitor& monitor);
    [[nodiscard]] static std::optional<std::string> AgentAddress(const OndrelProject& project,
                                                                 const OndrelMonitor& monitor);
    // "sha256:" and the token's SHA-256 digest in lower-case hexadecimal.
    [[nodiscard]] static std::string TokenHash(std::string_view token);
    // The file name with the ".ondrel.json" suffix.
    [[nodiscard]] static std::string WithSuffix(std::string_view fileName);
};

}  // namespace wrenhold::ondrel
