#include "engine/status/MaintenanceFile.h"

#include "core/text/IgnoreCaseSet.h"
#include "core/text/Text.h"
#include "engine/project/MonitorNames.h"
#include "engine/project/OndrelProjectJsonContext.h"
#include "engine/status/ProjectTime.h"
#include "monitor/MonitorProjectException.h"
#include "monitor/scheduling/JobScheduleException.h"
#include "core/time/TimeZones.h"

#include <date/tz.h>
#include <fmt/format.h>

namespace wrenhold::ondrel {
namespace {

using monitor::MonitorProjectException;
using monitor::scheduling::JobSchedule;
using monitor::scheduling::JobScheduleException;
using monitor::scheduling::ScheduleFile;

class EntryReader {
public:
    EntryReader(const OndrelProjectMaintenance& entry, const MonitorNames& monitors, const std::string& path)
        : entry_(entry), monitors_(monitors), path_(path) {}

    MaintenanceWindow Read() {
        if (text::IsBlank(entry_.Name)) Fail("each maintenance window needs a \"name\".");
        MaintenanceWindow window;
        window.Name = std::string(text::Trim(*entry_.Name));
        name_ = window.Name;

        const date::time_zone* zone = core::LocalZone();
        window.TimeZone = text::TrimmedOrNone(entry_.TimeZone);
        if (window.TimeZone) {
            zone = core::FindZone(*window.TimeZone);
            if (!zone)
                Fail("timeZone for the maintenance window " + name_ + " is not a time zone this computer knows: " +
                     *window.TimeZone + ". Use an IANA name such as Europe/London.");
        }

        const std::vector<std::string> monitors = core::NonBlankTrimmed(entry_.Monitors);
        const std::vector<std::string> groups = core::NonBlankTrimmed(entry_.Groups);
        for (const std::string& name : monitors)
            if (!monitors_.HasMonitor(name))
                Fail("the maintenance window " + name_ + " names " + name + ", which is not a monitor in the project.");
        for (const std::string& group : groups)
            if (!monitors_.HasGroup(group))
                Fail("the maintenance window " + name_ + " names the group " + group +
                     ", which no monitor in the project is in.");
        window.Monitors = monitors;
        window.Groups = groups;

        const bool span = entry_.From.has_value() || entry_.To.has_value();
        if (span == entry_.Schedule.has_value())
            Fail("the maintenance window " + name_ +
                 " needs either a \"schedule\" with \"minutes\", or a \"from\" and a \"to\".");
        if (span) ReadSpan(window, *zone);
        else ReadRecurring(window);
        return window;
    }

private:
    void ReadRecurring(MaintenanceWindow& window) {
        if (!entry_.Minutes || *entry_.Minutes <= 0 || *entry_.Minutes > MaintenanceWindow::MaxMinutes)
            Fail(fmt::format("the maintenance window {} needs \"minutes\", how long it lasts, from 1 to {}, a week.",
                             name_, MaintenanceWindow::MaxMinutes));
        ScheduleFile file;
        if (entry_.Schedule->IsString()) file.Cron = entry_.Schedule->AsString();
        else if (entry_.Schedule->IsObject()) file = OndrelProjectJsonContext::ReadScheduleFile(*entry_.Schedule);
        else Fail("the maintenance window " + name_ + "'s schedule is an object with \"every\", or a cron string.");
        try {
            window.Schedule = JobSchedule::Parse(file);
        } catch (const JobScheduleException& error) {
            throw MonitorProjectException(path_, "the maintenance window " + name_ + "'s schedule: " + error.what(), 0,
                                          0, std::current_exception());
        }
        window.Minutes = *entry_.Minutes;
    }

    void ReadSpan(MaintenanceWindow& window, const date::time_zone& zone) {
        window.FromUtc = Time(entry_.From, "from", zone);
        window.ToUtc = Time(entry_.To, "to", zone);
        if (*window.ToUtc <= *window.FromUtc || entry_.Minutes)
            Fail("the maintenance window " + name_ +
                 " must end after it starts, with no \"minutes\", as its \"to\" says when it ends.");
        window.FromText = std::string(text::Trim(entry_.From.value_or("")));
        window.ToText = std::string(text::Trim(entry_.To.value_or("")));
    }

    UtcTime Time(const std::optional<std::string>& value, const std::string& key, const date::time_zone& zone) {
        const std::string_view text = text::Trim(value ? std::string_view(*value) : std::string_view());
        const auto sign = text.find_last_of("+-");
        if (text.ends_with('Z') || (sign != std::string_view::npos && sign >= 11)) {
            if (const auto instant = project_time::ParseWithOffset(text)) return *instant;
        }
        const auto local = project_time::ParseLocal(text);
        if (!local)
            Fail("\"" + key + "\" for the maintenance window " + name_ +
                 " is a date and time such as 2026-11-02T20:00, in its time zone.");
        const auto instant = project_time::ToUtc(*local, zone);
        if (!instant)
            Fail("\"" + key + "\" for the maintenance window " + name_ + " is " + std::string(text) +
                 ", a time that " + std::string(zone.name()) +
                 " skips when its clocks go forward. Give a time that exists there.");
        return *instant;
    }

    [[noreturn]] void Fail(const std::string& problem) const { throw MonitorProjectException(path_, problem, 0, 0); }

    const OndrelProjectMaintenance& entry_;
    const MonitorNames& monitors_;
    const std::string& path_;
    std::string name_;
};

}  // namespace

std::vector<MaintenanceWindow> MaintenanceFile::Read(const std::optional<Section>& section,
                                                     std::span<const OndrelMonitor> monitors, const std::string& path) {
    std::vector<MaintenanceWindow> windows;
    if (!section) return windows;
    const MonitorNames known(monitors);
    text::IgnoreCaseSet names;
    for (const auto& entry : *section) {
        if (!entry) continue;
        MaintenanceWindow window = EntryReader(*entry, known, path).Read();
        if (!names.Add(window.Name))
            throw MonitorProjectException(
                path, "two maintenance windows are named " + window.Name + ". Give each its own \"name\".", 0, 0);
        windows.push_back(std::move(window));
    }
    return windows;
}

std::optional<MaintenanceFile::Section> MaintenanceFile::ToFile(std::span<const MaintenanceWindow> windows) {
    Section section;
    for (const MaintenanceWindow& window : windows) {
        if (!window.Planned()) continue;
        OndrelProjectMaintenance& entry = section.emplace_back().emplace();
        entry.Name = window.Name;
        if (window.Schedule) {
            const auto& file = window.Schedule->File();
            entry.Schedule = file ? OndrelProjectJsonContext::ToRaw(*file)
                                  : OndrelProjectJsonContext::String(window.Schedule->Cron());
            entry.Minutes = window.Minutes;
        }
        entry.From = window.FromText;
        entry.To = window.ToText;
        entry.TimeZone = window.TimeZone;
        if (!window.Monitors.empty()) entry.Monitors = core::TextList(window.Monitors.begin(), window.Monitors.end());
        if (!window.Groups.empty()) entry.Groups = core::TextList(window.Groups.begin(), window.Groups.end());
    }
    if (section.empty()) return std::nullopt;
    return section;
}

}  // namespace wrenhold::ondrel
