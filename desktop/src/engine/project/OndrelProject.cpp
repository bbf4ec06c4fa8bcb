#include "engine/project/OndrelProject.h"

#include "core/json/JsonReadError.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/IgnoreCaseSet.h"
#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelProjectJsonContext.h"
#include "engine/project/OndrelProjectReader.h"
#include "engine/project/UriHost.h"
#include "engine/status/MaintenanceFile.h"
#include "engine/status/StatusPageFile.h"
#include "monitor/MonitorProject.h"
#include "monitor/MonitorProjectException.h"
#include "monitor/alerts/AlertProjectFile.h"

#include <fmt/format.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <unordered_map>

namespace wrenhold::ondrel {
namespace {

using monitor::MonitorProjectException;

constexpr std::array<std::string_view, 14> KindWords{"url",  "certificate", "domain",    "ping",      "port",
                                                     "dns",  "mail",        "ftp",       "heartbeat", "host",
                                                     "blacklist", "snmp",   "azure",     "aws"};
constexpr std::string_view ProjectSuffix = ".ondrel.json";
constexpr int MaxIntervalSeconds = 86400;
constexpr int MaxRetentionDays = 3650;
constexpr int MaxAtATime = 64;

bool NeedsListener(std::span<const OndrelMonitor> monitors) {
    return std::any_of(monitors.begin(), monitors.end(), [](const OndrelMonitor& monitor) {
        return monitor.Kind == OndrelKind::Heartbeat || monitor.Kind == OndrelKind::Host;
    });
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The start of a text that is not JSON, for the message that quotes it: from the first
// character that is not white space to the end of that line, at most 40 characters.
std::string StartOf(std::string_view text) {
    std::string_view start = text::TrimStart(text);
    start = start.substr(0, start.find('\n'));
    return std::string(text::CutUtf16(text::Trim(text::ToValidUtf8(start)), 40));
}

// "http" or "https", an authority, and nothing after it.
bool IsListenerAddress(std::string_view address) {
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string folded = text::ToLower(address.substr(0, scheme));
    if (folded != "http" && folded != "https") return false;
    const std::string_view rest = address.substr(scheme + 3);
    if (rest.find_first_of("/?#") != std::string_view::npos) return false;
    return UriHost(address).has_value();
}

// The monitors of a large project fill one block of memory, at over a kilobyte each. The allocator
// maps so large a block afresh (always, beyond 32 MiB), and the kernel then fills it a 4 KiB page
// at a time, a fault for each page, which on a virtual machine can cost more than reading the
// monitors. Huge pages, where the system offers them, fill it in 2 MiB steps. Only the whole huge
// pages inside the block are advised; the advice changes nothing the program sees.
void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(HugePage - 1);
    // A system without huge pages refuses the advice, and the block is filled as before.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// A path given in the project file for a file beside or under the project.
bool StaysBesideProject(const std::string& name) {
    const std::filesystem::path path(name);
    return !path.has_root_path() && !name.starts_with('\\') && name.find("..") == std::string::npos &&
           !(name.size() > 1 && name[1] == ':');
}

// No two monitors may share a name, nor two heartbeats or hosts a token: both are checked through a
// hash of what must differ, so that the time a load takes grows in proportion to the project. For
// the same reason each monitor record becomes a monitor as soon as it is read.
class ProjectParser {
public:
    ProjectParser(std::string_view text, const std::string& path, const core::CancelToken& token)
        : text_(text), path_(path), token_(token) {}

    OndrelProject Parse() {
        if (text::IsBlank(text_)) Fail("the file is empty. A project file is JSON that starts with {.", 1, 1);
        const OndrelProjectFile file = ReadFile();
        if (records_ == 0) Fail("give the \"monitors\" to watch, each with its \"name\" and \"kind\".");
        // A fault of a monitor counts only once the whole text has been read without a fault of
        // its own, as those are reported first.
        if (monitorFault_) std::rethrow_exception(monitorFault_);
        token_.ThrowIfCancellationRequested();

        OndrelProject project;
        project.Path = path_;
        if (file.Store) project.Store = monitor::MonitorProject::ReadServer(*file.Store, std::string(monitor::MonitorProject::StoreLabel), path_);

        OndrelSettings& settings = project.Settings;
        settings.IntervalSeconds = Ranged(file.IntervalSeconds, OndrelSettings::DefaultIntervalSeconds, 10,
                                          MaxIntervalSeconds,
                                          fmt::format("intervalSeconds must be from {} to {}, a day.", 10, MaxIntervalSeconds));
        settings.RetentionDays = Ranged(file.RetentionDays, OndrelSettings::DefaultRetentionDays, 1, MaxRetentionDays,
                                        fmt::format("retentionDays must be from 1 to {}.", MaxRetentionDays));
        settings.AtATime = Ranged(file.AtATime, OndrelSettings::DefaultAtATime, 1, MaxAtATime,
                                  fmt::format("atATime must be from 1 to {}.", MaxAtATime));

        project.Name = text::TrimmedOrNone(file.Name).value_or(OndrelProject::DefaultName(path_));
        project.Alerts = monitor::alerts::AlertProjectFile::Read(file.Alerts, path_);
        CheckTokens(monitors_);
        ReadListener(file, monitors_, settings);
        settings.Location = text::TrimmedOrNone(file.Location);

        project.Maintenance = MaintenanceFile::Read(file.Maintenance, monitors_, path_);
        project.StatusPage = StatusPageFile::Read(file.StatusPage, project.Name, monitors_, project.Store.has_value(), path_);
        if (project.StatusPage && project.StatusPage->Serve && settings.ListenerPort == 0)
            Fail("statusPage is served by the listener, so the listener port can not be 0.");
        project.Monitors = std::move(monitors_);
        return project;
    }

private:
    // Each monitor is made from its record as soon as the record is read, so that the records of
    // a large project are never held all at once. The monitors' storage is made once, to the
    // length of the list.
    void BeginMonitors(std::size_t count) {
        monitors_.clear();
        monitors_.reserve(count);
        AdviseHugePages(monitors_.data(), monitors_.capacity() * sizeof(OndrelMonitor));
        names_ = {};
        records_ = 0;
        monitorFault_ = nullptr;
    }

    void TakeMonitor(std::optional<OndrelProjectMonitor>&& record) {
        if (!record) return;
        ++records_;
        if (monitorFault_) return;
        token_.ThrowIfCancellationRequested();
        try {
            OndrelMonitor& monitor = monitors_.emplace_back();
            OndrelProjectReader::ReadMonitor(*record, path_, monitor);
            if (!names_.Add(monitor.Name))
                Fail("two monitors are named " + monitor.Name + ". Give each its own \"name\".");
        } catch (const core::OperationCanceledException&) {
            throw;
        } catch (...) {
            monitorFault_ = std::current_exception();
        }
    }

    OndrelProjectFile ReadFile() {
        std::optional<OndrelProjectFile> file;
        const MonitorRecordSink sink{
            .Begin = [this](std::size_t count) { BeginMonitors(count); },
            .Take = [this](std::optional<OndrelProjectMonitor>&& record) { TakeMonitor(std::move(record)); },
        };
        try {
            file = OndrelProjectJsonContext::ReadProjectFile(text_, sink, token_);
        } catch (const core::JsonReadError& error) {
            if (error.Line() == 0 && error.BytePositionInLine() == 0)
                Fail("a project file is JSON that starts with {, but this one starts with \"" + StartOf(text_) + "\".",
                     1, 1, std::current_exception());
            Fail("not valid project JSON at " + error.Path() + ".", error.Line() + 1, error.BytePositionInLine() + 1,
                 std::current_exception());
        }
        return std::move(file).value_or(OndrelProjectFile{});
    }

    int Ranged(const std::optional<int>& value, int fallback, int low, int high, const std::string& problem) {
        if (!value) return fallback;
        if (*value < low || *value > high) Fail(problem);
        return *value;
    }

    // Heartbeats and hosts are told apart by their tokens, so no two may share one. The monitors
    // are grouped by token in order of first appearance; the first group of two or more is named.
    void CheckTokens(const std::vector<OndrelMonitor>& monitors) {
        std::vector<std::vector<std::string>> groups;
        std::unordered_map<std::string, std::size_t> groupOfKey;
        for (const OndrelMonitor& monitor : monitors) {
            if (!monitor.Token && !monitor.TokenHash) continue;
            std::string key = monitor.TokenHash ? *monitor.TokenHash : OndrelProject::TokenHash(*monitor.Token);
            const auto [group, added] = groupOfKey.try_emplace(std::move(key), groups.size());
            if (added) groups.emplace_back();
            groups[group->second].push_back(monitor.Name);
        }
        for (const std::vector<std::string>& names : groups) {
            if (names.size() < 2) continue;
            std::string joined;
            for (const std::string& name : names) joined += (joined.empty() ? "" : " and ") + name;
            Fail(joined + " have the same token. Give each heartbeat and host its own.");
        }
    }

    void ReadListener(const OndrelProjectFile& file, const std::vector<OndrelMonitor>& monitors, OndrelSettings& settings) {
        const OndrelProjectListener listener = file.Listener.value_or(OndrelProjectListener{});
        const bool served = file.StatusPage && file.StatusPage->Serve.value_or(false);
        const int port = listener.Port.value_or(NeedsListener(monitors) || served ? OndrelSettings::DefaultListenerPort : 0);
        if (port < 0 || port > 65535) Fail("listener port must be from 1 to 65535, or 0 for none.");
        settings.ListenerPort = port;

        if (!text::IsBlank(listener.Address)) {
            std::string address(text::Trim(*listener.Address));
            while (address.ends_with('/')) address.pop_back();
            if (!IsListenerAddress(address))
                Fail("listener address is how callers reach the collector, such as http://monitor.example.com:8450, "
                     "with no path.");
            settings.ListenerAddress = address;
        }
        if (port == 0 && NeedsListener(monitors))
            Fail("the project has heartbeats or hosts, so the listener port can not be 0.");

        const auto certificate = text::TrimmedOrNone(listener.Certificate);
        const auto key = text::TrimmedOrNone(listener.Key);
        if (certificate.has_value() != key.has_value())
            Fail("listener needs both \"certificate\" and \"key\", PEM files beside the project, for HTTPS. Make them "
                 "with: wrenhold ondrel listener certificate --host <name>");
        if (certificate && (!StaysBesideProject(*certificate) || !StaysBesideProject(*key)))
            Fail("listener certificate and key are files beside or under the project, by their names, so a service "
                 "can copy them in.");
        if (settings.ListenerAddress && certificate && text::StartsWithIgnoreCase(*settings.ListenerAddress, "http://"))
            Fail("listener address starts with http://, but the listener has a certificate, so it serves https://.");
        if (certificate) {
            const auto folder = std::filesystem::absolute(std::filesystem::path(path_)).parent_path();
            settings.CertificatePath = (folder / *certificate).lexically_normal().string();
            settings.KeyPath = (folder / *key).lexically_normal().string();
        }
    }

    [[noreturn]] void Fail(const std::string& problem, int line = 0, int column = 0,
                           std::exception_ptr inner = nullptr) const {
        throw MonitorProjectException(path_, problem, line, column, std::move(inner));
    }

    std::string_view text_;
    const std::string& path_;
    const core::CancelToken& token_;
    std::vector<OndrelMonitor> monitors_;
    text::IgnoreCaseSet names_;
    std::size_t records_ = 0;  // the monitors list's elements that are not null
    std::exception_ptr monitorFault_;  // the first fault of a monitor, in the file's order
};

}  // namespace

OndrelProject OndrelProject::Parse(std::string_view text, const std::string& path, const core::CancelToken& token) {
    return ProjectParser(text, path, token).Parse();
}

std::string OndrelProject::ToJson(const std::string& name, const std::optional<monitor::WatchedServer>& store,
                                  std::span<const OndrelMonitor> monitors, const OndrelSettings& settings,
                                  const std::optional<monitor::alerts::AlertSettings>& alerts,
                                  std::span<const MaintenanceWindow> maintenance,
                                  const std::optional<StatusPageSettings>& statusPage) {
    OndrelProjectFile file;
    file.Name = name;
    if (store) file.Store = monitor::MonitorProject::ToFile(*store, false);
    if (settings.IntervalSeconds != OndrelSettings::DefaultIntervalSeconds) file.IntervalSeconds = settings.IntervalSeconds;
    if (settings.RetentionDays != OndrelSettings::DefaultRetentionDays) file.RetentionDays = settings.RetentionDays;
    if (settings.AtATime != OndrelSettings::DefaultAtATime) file.AtATime = settings.AtATime;
    file.Location = settings.Location;

    // The listener is left out when Parse would choose the same port by itself.
    const bool served = statusPage && statusPage->Serve;
    const int chosenPort = NeedsListener(monitors) || served ? OndrelSettings::DefaultListenerPort : 0;
    const bool onlyPort = !settings.ListenerAddress && !settings.CertificatePath;
    if (!(onlyPort && (settings.ListenerPort == 0 || settings.ListenerPort == chosenPort))) {
        OndrelProjectListener& listener = file.Listener.emplace();
        listener.Port = settings.ListenerPort;
        listener.Address = settings.ListenerAddress;
        if (settings.CertificatePath) listener.Certificate = std::filesystem::path(*settings.CertificatePath).filename().string();
        if (settings.KeyPath) listener.Key = std::filesystem::path(*settings.KeyPath).filename().string();
    }

    file.Monitors.emplace();
    file.Maintenance = MaintenanceFile::ToFile(maintenance);
    file.StatusPage = StatusPageFile::ToFile(statusPage);
    if (alerts) file.Alerts = monitor::alerts::AlertProjectFile::ToFile(*alerts);
    // Each monitor's record is made as it is written rather than all of them first.
    return OndrelProjectJsonContext::WriteProjectFile(
               file, monitors.size(),
               [&](std::size_t index) { return OndrelProjectReader::ToFile(monitors[index]); }) +
           "\r\n";
}

const OndrelMonitor& OndrelProject::Find(std::string_view name) const {
    const std::string_view wanted = text::Trim(name);
    for (const OndrelMonitor& monitor : Monitors)
        if (text::EqualsIgnoreCase(monitor.Name, wanted)) return monitor;
    std::string names;
    for (const OndrelMonitor& monitor : Monitors) names += (names.empty() ? "" : ", ") + monitor.Name;
    throw OndrelException(FileNameOf(Path) + " has no monitor named " + std::string(wanted) + ". Its monitors are " +
                          names + ".");
}

std::string OndrelProject::DefaultName(const std::string& path) {
    const std::string file = FileNameOf(path);
    if (file.size() >= ProjectSuffix.size() && text::EndsWithIgnoreCase(file, ProjectSuffix))
        return file.substr(0, file.size() - ProjectSuffix.size());
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string OndrelProject::KindName(OndrelKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return std::string(index < KindWords.size() ? KindWords[index] : KindWords[0]);
}

std::optional<OndrelKind> OndrelProject::ParseKind(const std::optional<std::string>& word) {
    const std::string folded = text::ToLower(text::Trim(word.value_or("")));
    for (std::size_t i = 0; i < KindWords.size(); ++i)
        if (KindWords[i] == folded) return static_cast<OndrelKind>(i);
    return std::nullopt;
}

}  // namespace wrenhold::ondrel
