// The monitor page's host section: the reports a host's agent sent, read from the history store and
// shown as charts, figure tiles, drives, services, processes and event-log lines.
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/EventRowViewModel.h"
#include "app/ViewModels/HostRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/Sparkline.h"
#include "app/Views/OndrelWords.h"
#include "core/text/Text.h"
#include "monitor/HealthRules.h"
#include "monitor/MonitorText.h"

#include <fmt/format.h>

#include <QLocale>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace wrenhold::desktop {

namespace {

using namespace std::chrono_literals;
using monitor::HealthState;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A figure as the host section writes it: no decimals, the same in every culture.
std::string Whole(double value) { return fmt::format("{:.0f}", value); }

bool Given(const std::optional<std::string>& text) { return text && !text->empty(); }

// Critical from `critical` up, a warning from `warning` up.
HealthState Above(double value, double warning, double critical) {
    if (value >= critical) return HealthState::Critical;
    return value >= warning ? HealthState::Warning : HealthState::Ok;
}

// Critical at or under `critical`, a warning at or under `warning`: free space, where less is worse.
HealthState Under(double value, double warning, double critical) {
    if (value <= critical) return HealthState::Critical;
    return value <= warning ? HealthState::Warning : HealthState::Ok;
}

std::unique_ptr<QObject> HostRow(const QString& name, const QString& value, const QString& note,
                                 std::optional<HealthState> state) {
    auto row = std::make_unique<HostRowViewModel>();
    row->SetName(name);
    row->SetValue(value);
    row->SetNote(note);
    row->SetState(state);
    return row;
}

// The entries of a report's list that are there.
template <typename T>
std::vector<const T*> Present(const ondrel::ReportList<T>& list) {
    std::vector<const T*> present;
    if (!list) return present;
    for (const std::optional<T>& entry : *list) {
        if (entry) present.push_back(&*entry);
    }
    return present;
}

// The watched names, then the reported ones, each once (ignoring case, the first spelling kept), with
// what the report says of each: none when it says nothing.
template <typename T>
std::vector<std::pair<std::string, const T*>> Listed(const ondrel::SharedList<std::string>& watched,
                                                     const ondrel::ReportList<T>& reported) {
    const std::vector<const T*> entries = Present(reported);
    std::unordered_map<std::string, const T*> byName;
    for (const T* entry : entries) {
        if (entry->Name) byName.try_emplace(text::FoldCase(*entry->Name), entry);
    }
    std::vector<std::pair<std::string, const T*>> listed;
    std::unordered_set<std::string> seen;
    const auto add = [&](const std::string& name) {
        std::string folded = text::FoldCase(name);
        if (!seen.insert(folded).second) return;
        const auto found = byName.find(folded);
        listed.emplace_back(name, found == byName.end() ? nullptr : found->second);
    };
    for (const std::string& name : watched) add(name);
    for (const T* entry : entries) {
        if (entry->Name) add(*entry->Name);
    }
    return listed;
}

}  // namespace

QCoro::Task<> MonitorViewModel::ReadReportsAsync() {
    if (!project_.Store) co_return;
    const bool known = co_await EnsureStorePasswordAsync();
    if (!known) co_return;
    Work work = [this, project = project_] {
        return ReadNewestAsync([this, project](core::CancelToken token) {
            return ReadReportsCoreAsync(project, std::move(token));
        });
    };
    co_await ChangeAsync(QStringLiteral("Reading the reports"), std::move(work));
}

QCoro::Task<> MonitorViewModel::ReadReportsCoreAsync(ondrel::OndrelProject project, core::CancelToken token) {
    const Time now = Now();
    const auto hours = std::chrono::hours(SpanHours());
    std::string key = ondrel::OndrelProject::KeyOf(project, monitor_);
    const std::vector<ondrel::StoredReport> reports = co_await services_.ReportsAsync(
        std::move(project), std::move(key), now - hours, now + 1min, MostReports, token);
    token.ThrowIfCancellationRequested();
    ShowReports(reports, now);
}

void MonitorViewModel::ShowReports(const std::vector<ondrel::StoredReport>& reports, Time now) {
    Change(hasReports_, true, &MonitorViewModel::hasReportsChanged, {QStringLiteral("hasReports")});
    Change(latestReport_, reports.empty() ? std::nullopt : std::optional(reports.front()),
           &MonitorViewModel::latestReportChanged, {QStringLiteral("latestReport"), QStringLiteral("hasReport")});
    figures_.Clear();
    drives_.Clear();
    hostServices_.Clear();
    hostProcesses_.Clear();
    hostEvents_.clear();

    std::vector<const ondrel::StoredReport*> ordered;
    ordered.reserve(reports.size());
    for (const ondrel::StoredReport& report : reports) ordered.push_back(&report);
    std::ranges::stable_sort(ordered, {}, &ondrel::StoredReport::ReportedUtc);
    std::vector<TimedValue> cpu;
    std::vector<TimedValue> memory;
    std::vector<TimedValue> disk;
    for (const ondrel::StoredReport* report : ordered) {
        cpu.push_back({report->ReportedUtc, report->Report.CpuPercent});
        memory.push_back({report->ReportedUtc, report->Report.MemoryPercent()});
        if (const auto free = report->Report.LeastDiskFreePercent()) disk.push_back({report->ReportedUtc, *free});
    }
    const auto values = [](const std::vector<TimedValue>& points) {
        std::vector<double> only;
        only.reserve(points.size());
        for (const TimedValue& point : points) only.push_back(point.Value);
        return only;
    };
    const QString inUse = QStringLiteral("in use");
    Change(cpuPoints_, Sparkline::Of(cpu, 100.0), &MonitorViewModel::cpuPointsChanged,
           {QStringLiteral("cpuPoints"), QStringLiteral("hasCpuChart")});
    Change(memoryPoints_, Sparkline::Of(memory, 100.0), &MonitorViewModel::memoryPointsChanged,
           {QStringLiteral("memoryPoints"), QStringLiteral("hasMemoryChart")});
    Change(diskPoints_, Sparkline::Of(disk, 100.0), &MonitorViewModel::diskPointsChanged,
           {QStringLiteral("diskPoints"), QStringLiteral("hasDiskChart")});
    Change(cpuNote_, RangeNote(values(cpu), inUse), &MonitorViewModel::cpuNoteChanged, {QStringLiteral("cpuNote")});
    Change(memoryNote_, RangeNote(values(memory), inUse), &MonitorViewModel::memoryNoteChanged,
           {QStringLiteral("memoryNote")});
    Change(diskNote_, RangeNote(values(disk), QStringLiteral("free on the fullest drive")),
           &MonitorViewModel::diskNoteChanged, {QStringLiteral("diskNote")});

    if (reports.empty()) {
        SetReportsNote(HasStore()
                           ? QStringLiteral("No reports over these hours. The agent reports every minute once it is "
                                            "installed.")
                           : QStringLiteral("The reports need the history store."));
        Change(reportHostLine_, QStringLiteral(""), &MonitorViewModel::reportHostLineChanged,
               {QStringLiteral("reportHostLine")});
        Change(reportWhen_, QStringLiteral(""), &MonitorViewModel::reportWhenChanged, {QStringLiteral("reportWhen")});
        AnnounceEvents();
        return;
    }

    const ondrel::StoredReport& latest = reports.front();
    const ondrel::HostReport& host = latest.Report;
    QString note = Text(monitor::HealthRules::Plural(static_cast<std::int32_t>(reports.size()), "report")) +
                   QStringLiteral(" over ") + HourChoices().at(static_cast<int>(SpanIndex())).toLower();
    if (reports.size() >= static_cast<std::size_t>(MostReports)) {
        note += QStringLiteral(", the newest ") + QLocale().toString(MostReports);
    }
    SetReportsNote(std::move(note));

    std::string hostLine = Given(host.Host) ? *host.Host : monitor_.Name;
    if (Given(host.Os)) hostLine += ", " + *host.Os;
    if (Given(host.Agent)) hostLine += ", agent " + *host.Agent;
    Change(reportHostLine_, Text(hostLine), &MonitorViewModel::reportHostLineChanged,
           {QStringLiteral("reportHostLine")});
    std::string when = "Reported " + OndrelWords::Ago(latest.ReportedUtc, now);
    if (latest.From) when += " from " + *latest.From;
    when += ", at " + OndrelWords::Local(latest.ReportedUtc);
    Change(reportWhen_, Text(when), &MonitorViewModel::reportWhenChanged, {QStringLiteral("reportWhen")});

    const ondrel::OndrelMonitor& m = monitor_;
    std::vector<std::unique_ptr<QObject>> figures;
    figures.push_back(HostRow(
        QStringLiteral("CPU"), Text(Whole(host.CpuPercent) + "%"),
        Text("warning at " + std::to_string(m.CpuWarning) + "%, critical at " + std::to_string(m.CpuCritical) + "%"),
        Above(host.CpuPercent, m.CpuWarning, m.CpuCritical)));
    figures.push_back(HostRow(QStringLiteral("Memory"), Text(Whole(host.MemoryPercent()) + "%"),
                              Text(monitor::MonitorText::Megabytes(static_cast<double>(host.MemoryUsedMb)) + " of " +
                                   monitor::MonitorText::Megabytes(static_cast<double>(host.MemoryTotalMb))),
                              Above(host.MemoryPercent(), m.MemoryWarning, m.MemoryCritical)));
    const std::optional<double> least = host.LeastDiskFreePercent();
    figures.push_back(HostRow(QStringLiteral("Disk"), least ? Text(Whole(*least) + "% free") : QStringLiteral("-"),
                              least ? QStringLiteral("on the fullest drive") : QStringLiteral("no drives reported"),
                              least ? std::optional(Under(*least, m.DiskWarning, m.DiskCritical)) : std::nullopt));
    figures.push_back(HostRow(QStringLiteral("Up for"),
                              Text(monitor::HealthRules::Age(std::chrono::duration<double>(host.OndrelSeconds))),
                              QStringLiteral("since the last boot"), HealthState::Ok));
    figures_.Replace(std::move(figures));

    std::vector<std::unique_ptr<QObject>> drives;
    for (const ondrel::DiskReport* drive : Present(host.Disks)) {
        drives.push_back(
            HostRow(Text(drive->Name.value_or(std::string())),
                    Text(monitor::MonitorText::Megabytes(static_cast<double>(drive->FreeMb)) + " free of " +
                         monitor::MonitorText::Megabytes(static_cast<double>(drive->TotalMb)) + " (" +
                         Whole(drive->FreePercent()) + "%)"),
                    QStringLiteral(""), Under(drive->FreePercent(), m.DiskWarning, m.DiskCritical)));
    }
    drives_.Replace(std::move(drives));
    ShowServices(host);
    ShowProcesses(host);

    // The newest event-log lines of every report read, as often as the reports carry them.
    std::vector<const ondrel::EventReport*> events;
    for (const ondrel::StoredReport& report : reports) {
        const std::vector<const ondrel::EventReport*> carried = Present(report.Report.Events);
        events.insert(events.end(), carried.begin(), carried.end());
    }
    std::ranges::stable_sort(events, std::ranges::greater(),
                             [](const ondrel::EventReport* event) { return event->AtUtc.SinceYearOne; });
    for (std::size_t i = 0; i < events.size() && i < MostEvents; ++i) hostEvents_.emplace_back(*events[i]);
    AnnounceEvents();
}

void MonitorViewModel::ShowServices(const ondrel::HostReport& report) {
    std::vector<std::unique_ptr<QObject>> rows;
    for (const auto& [name, service] : Listed(monitor_.Services, report.Services)) {
        if (service == nullptr) {
            rows.push_back(HostRow(Text(name), QStringLiteral("not reported yet"), QStringLiteral(""), std::nullopt));
        } else if (service->Running) {
            rows.push_back(HostRow(Text(name), QStringLiteral("running"), QStringLiteral(""), HealthState::Ok));
        } else {
            rows.push_back(HostRow(Text(name),
                                   Given(service->State) ? Text(*service->State) : QStringLiteral("not running"),
                                   QStringLiteral(""), HealthState::Critical));
        }
    }
    hostServices_.Replace(std::move(rows));
}

void MonitorViewModel::ShowProcesses(const ondrel::HostReport& report) {
    std::vector<std::unique_ptr<QObject>> rows;
    for (const auto& [name, process] : Listed(monitor_.Processes, report.Processes)) {
        if (process == nullptr) {
            rows.push_back(HostRow(Text(name), QStringLiteral("not reported yet"), QStringLiteral(""), std::nullopt));
        } else if (process->Count > 0) {
            rows.push_back(HostRow(Text(name), Text(std::to_string(process->Count) + " running"), QStringLiteral(""),
                                   HealthState::Ok));
        } else {
            rows.push_back(HostRow(Text(name), QStringLiteral("missing"), QStringLiteral(""), HealthState::Critical));
        }
    }
    hostProcesses_.Replace(std::move(rows));
}

QVariantList MonitorViewModel::HostEventList() const {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(hostEvents_.size()));
    for (const EventRowViewModel& event : hostEvents_) list.append(QVariant::fromValue(event));
    return list;
}

QString MonitorViewModel::RangeNote(const std::vector<double>& values, const QString& label) {
    if (values.empty()) return QStringLiteral("");
    const auto [smallest, largest] = std::ranges::minmax(values);
    return Text(Whole(smallest) + "% to " + Whole(largest) + "% ") + label +
           Text(", " + Whole(values.back()) + "% last");
}

}  // namespace wrenhold::desktop
