#include "engine/status/StatusPage.h"

#include "engine/project/OndrelProject.h"
#include "engine/status/MaintenanceWindow.h"
#include "engine/status/StatusPageSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;
using monitor::HealthState;
using Names = std::vector<std::string>;

const system_clock::time_point Now = sys_days{2026y / November / 2} + 20h + 5min;
const sys_days Today{2026y / November / 2};

OndrelProject Project(std::string_view monitors) {
    return OndrelProject::Parse(std::string(R"({"name": "Shop", "monitors": [)") + std::string(monitors) + "]}",
                                "/srv/projects/shop.ondrel.json");
}

const OndrelProject Shop = Project(R"(
    {"name": "A", "kind": "ping", "host": "a", "group": "Web"},
    {"name": "B", "kind": "ping", "host": "b", "group": "web"},
    {"name": "C", "kind": "ping", "host": "c"},
    {"name": "D", "kind": "ping", "host": "d", "group": "Back"})");

std::string Key(std::string_view monitor) { return OndrelProject::KeyOf("Shop", monitor); }

StatusPageSettings Settings(Names monitors = {}, Names groups = {}) {
    StatusPageSettings settings;
    settings.Title = "Shop status";
    settings.Monitors = std::move(monitors);
    settings.Groups = std::move(groups);
    return settings;
}

struct Inputs {
    LastStates States{};
    DailyFigures Daily{};
    std::vector<MaintenanceWindow> Windows{};
    std::vector<OndrelIncident> Incidents{};
};

StatusPageData Compose(const OndrelProject& project, const StatusPageSettings& settings, const Inputs& in) {
    return StatusPage::Compose(project, settings, in.States, in.Daily, in.Windows, in.Incidents, Now);
}

StatusPageData Compose(const Inputs& in) { return Compose(Shop, Settings(), in); }

const StatusMonitor& MonitorNamed(const StatusPageData& data, std::string_view name) {
    for (const StatusGroup& group : data.Groups) {
        for (const StatusMonitor& monitor : group.Monitors) {
            if (monitor.Name == name) return monitor;
        }
    }
    throw std::runtime_error("no monitor " + std::string(name));
}

MaintenanceWindow Span(std::string name, system_clock::time_point from, system_clock::time_point to,
                       Names monitors = {}) {
    MaintenanceWindow window;
    window.Name = std::move(name);
    window.Monitors = std::move(monitors);
    window.FromUtc = from;
    window.ToUtc = to;
    return window;
}

StatusDay Day(sys_days date, std::int32_t checks, std::int32_t up) {
    return StatusDay{.Date = year_month_day(date), .Checks = checks, .Up = up};
}

TEST(StatusPageComposeTest, AMonitorWithoutChecksHasNinetyEmptyDaysAndIsNotChecked) {
    const StatusPageData data = Compose({});
    const StatusMonitor& c = MonitorNamed(data, "C");
    ASSERT_EQ(c.Days.size(), 90U);
    EXPECT_EQ(c.Days[0], Day(Today - days{89}, 0, 0));
    EXPECT_EQ(c.Days[89], Day(Today, 0, 0));
    for (std::size_t i = 1; i < c.Days.size(); ++i) {
        EXPECT_EQ(sys_days(c.Days[i].Date) - sys_days(c.Days[i - 1].Date), days{1});
    }
    EXPECT_EQ(c.Ondrel30(), std::nullopt);
    EXPECT_EQ(c.Ondrel90(), std::nullopt);
    EXPECT_EQ(c.Level, StatusLevel::Unknown);
    EXPECT_EQ(StatusPage::LevelWords(c), "Not checked");
    EXPECT_EQ(data.Title, "Shop status");
    EXPECT_EQ(data.UpdatedUtc, Now);
}

TEST(StatusPageComposeTest, DaysTakeTheFirstFigureOfEachDateAndIgnoreOthers) {
    Inputs in;
    in.Daily[Key("A")] = {Day(Today - days{90}, 5, 5), Day(Today - days{89}, 4, 1), Day(Today - days{89}, 9, 9),
                          Day(Today - days{30}, 10, 0), Day(Today, 3, 2), Day(Today + days{1}, 7, 7)};
    const StatusPageData data = Compose(in);
    const StatusMonitor& a = MonitorNamed(data, "A");
    EXPECT_EQ(a.Days[0], Day(Today - days{89}, 4, 1));
    EXPECT_EQ(a.Days[59], Day(Today - days{30}, 10, 0));
    EXPECT_EQ(a.Days[89], Day(Today, 3, 2));
    EXPECT_EQ(a.Ondrel30(), 200.0 / 3.0);  // the last 30 days hold only today
    EXPECT_EQ(a.Ondrel90(), 3.0 * 100.0 / 17.0);
}

TEST(StatusPageComposeTest, ChecksOnlyInTheOlderSixtyDaysLeaveThirtyDaysWithoutAShare) {
    Inputs in;
    in.Daily[Key("A")] = {Day(Today - days{30}, 4, 3)};
    const StatusPageData data = Compose(in);
    const StatusMonitor& a = MonitorNamed(data, "A");
    EXPECT_EQ(a.Ondrel30(), std::nullopt);
    EXPECT_EQ(a.Ondrel90(), 75.0);
}

TEST(StatusPageComposeTest, LevelsFollowTheLastStateUnlessAWindowHoldsTheMonitor) {
    const OndrelProject project = Project(R"(
        {"name": "Ok", "kind": "ping", "host": "a"}, {"name": "Warn", "kind": "ping", "host": "a"},
        {"name": "Crit", "kind": "ping", "host": "a"}, {"name": "Failed", "kind": "ping", "host": "a"},
        {"name": "NA", "kind": "ping", "host": "a"}, {"name": "Never", "kind": "ping", "host": "a"},
        {"name": "NoRow", "kind": "ping", "host": "a"}, {"name": "Held", "kind": "ping", "host": "a"},
        {"name": "Cased", "kind": "ping", "host": "a"})");
    Inputs in;
    in.States = {{Key("Ok"), HealthState::Ok},         {Key("Warn"), HealthState::Warning},
                 {Key("Crit"), HealthState::Critical}, {Key("Failed"), HealthState::Failed},
                 {Key("NA"), HealthState::NotAvailable}, {Key("Never"), std::nullopt},
                 {Key("Held"), HealthState::Critical}, {"ondrel:Shop|Cased", HealthState::Ok}};
    in.Windows = {Span("Later", Now + 1h, Now + 2h, {"Held"}), Span("Upgrade", Now - 1h, Now + 1h, {"held"}),
                  Span("Also", Now - 1h, Now + 1h, {"Held"})};
    const StatusPageData data = Compose(project, Settings(), in);
    const struct {
        const char* name;
        StatusLevel level;
        std::string words;
    } cases[] = {
        {"Ok", StatusLevel::Working, "Working"},
        {"Warn", StatusLevel::Degraded, "Degraded"},
        {"Crit", StatusLevel::Down, "Down"},
        {"Failed", StatusLevel::Unknown, "Not checked"},
        {"NA", StatusLevel::Unknown, "Not checked"},
        {"Never", StatusLevel::Unknown, "Not checked"},
        {"NoRow", StatusLevel::Unknown, "Not checked"},
        {"Held", StatusLevel::Maintenance, "Maintenance: Upgrade"},
        {"Cased", StatusLevel::Unknown, "Not checked"},  // store keys compare exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusMonitor& monitor = MonitorNamed(data, c.name);
        EXPECT_EQ(monitor.Level, c.level);
        EXPECT_EQ(StatusPage::LevelWords(monitor), c.words);
        EXPECT_EQ(monitor.Maintenance, c.level == StatusLevel::Maintenance ? std::optional<std::string>("Upgrade")
                                                                           : std::nullopt);
    }
}

std::vector<std::pair<std::string, Names>> GroupsOf(const StatusPageData& data) {
    std::vector<std::pair<std::string, Names>> groups;
    for (const StatusGroup& group : data.Groups) {
        Names names;
        for (const StatusMonitor& monitor : group.Monitors) names.push_back(monitor.Name);
        groups.emplace_back(group.Name, names);
    }
    return groups;
}

TEST(StatusPageComposeTest, GroupsIgnoreCaseAndTheUngroupedServicesComeLast) {
    using Groups = std::vector<std::pair<std::string, Names>>;
    EXPECT_EQ(GroupsOf(Compose({})), (Groups{{"Web", {"A", "B"}}, {"Back", {"D"}}, {"Services", {"C"}}}));

    const OndrelProject lowerFirst = Project(R"(
        {"name": "M", "kind": "ping", "host": "m", "group": "services"},
        {"name": "N", "kind": "ping", "host": "n"},
        {"name": "O", "kind": "ping", "host": "o", "group": "Zed"})");
    EXPECT_EQ(GroupsOf(Compose(lowerFirst, Settings(), {})), (Groups{{"services", {"M", "N"}}, {"Zed", {"O"}}}));
}

TEST(StatusPageComposeTest, OnlyTheMonitorsThePageShowsAreOnIt) {
    EXPECT_EQ(GroupsOf(Compose(Shop, Settings({"c"}, {"WEB"}), {})),
              (std::vector<std::pair<std::string, Names>>{{"Web", {"A", "B"}}, {"Services", {"C"}}}));
}

OndrelIncident Incident(std::string title, IncidentState state, std::optional<system_clock::time_point> resolved,
                        Names monitors = {}, Names groups = {}) {
    return OndrelIncident{.Title = std::move(title),
                          .State = state,
                          .Monitors = std::move(monitors),
                          .Groups = std::move(groups),
                          .StartedUtc = Now - 240h,
                          .ResolvedUtc = resolved,
                          .Updates = std::vector<IncidentUpdate>{{.Id = 1, .Note = "note"}}};
}

std::vector<std::pair<std::string, std::string>> IncidentsOf(const StatusPageData& data) {
    std::vector<std::pair<std::string, std::string>> incidents;
    for (const StatusIncident& incident : data.Incidents) incidents.emplace_back(incident.Title, incident.Covering);
    return incidents;
}

TEST(StatusPageComposeTest, IncidentsOpenOrResolvedWithinTheWeekThatTouchAShownMonitor) {
    Inputs in;
    in.Incidents = {
        Incident("open", IncidentState::Investigating, std::nullopt, {"a"}),
        Incident("resolved 8 days ago", IncidentState::Resolved, Now - 192h),
        Incident("resolved 6 days ago", IncidentState::Resolved, Now - 144h, {"A", "B"}),
        Incident("resolved exactly a week ago", IncidentState::Resolved, Now - 168h),
        Incident("resolved a second too early", IncidentState::Resolved, Now - 168h - 1s),
        Incident("resolved without a time", IncidentState::Resolved, std::nullopt),
        Incident("open again", IncidentState::Monitoring, std::nullopt, {"D"}, {"web"}),
        Incident("open on a monitor the page hides", IncidentState::Identified, std::nullopt, {"D"}, {"Back"}),
    };
    using Kept = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(IncidentsOf(Compose(Shop, Settings({"A", "B", "C"}), in)),
              (Kept{{"open", "A"},
                    {"resolved 6 days ago", "A and B"},
                    {"resolved exactly a week ago", "everything"},
                    {"open again", "A and B"}}));
    // Naming every shown monitor is everything.
    EXPECT_EQ(IncidentsOf(Compose(Shop, Settings({"A", "B"}), in))[1],
              (std::pair<std::string, std::string>{"resolved 6 days ago", "everything"}));

    const StatusPageData page = Compose(Shop, Settings(), in);
    const StatusIncident& first = page.Incidents[0];
    EXPECT_EQ(first.State, IncidentState::Investigating);
    EXPECT_EQ(first.StartedUtc, Now - 240h);
    EXPECT_EQ(first.ResolvedUtc, std::nullopt);
    EXPECT_EQ(first.Notes, in.Incidents[0].Updates);  // the same list, newest first
}

MaintenanceWindow Nightly(std::string name, Names monitors) {
    // Every day at 02:00 UTC for an hour.
    monitor::scheduling::ScheduleFile file;
    file.Cron = "0 2 * * *";
    MaintenanceWindow window;
    window.Name = std::move(name);
    window.Monitors = std::move(monitors);
    window.Schedule = monitor::scheduling::JobSchedule::Parse(file);
    window.Minutes = 60;
    window.TimeZone = "UTC";
    return window;
}

TEST(StatusPageComposeTest, MaintenanceOfTheComingWeekByStart) {
    Inputs in;
    in.Windows = {
        Span("in 8 days", Now + 192h, Now + 193h),
        Span("in 3 days", Now + 72h, Now + 73h, {"A", "C"}),
        Nightly("nightly", {"B"}),
        Span("on now", Now - 1h, Now + 1h, {"a"}),
        Span("hidden monitor", Now + 1h, Now + 2h, {"D"}),
        Span("over", Now - 2h, Now - 1h),
        Span("in exactly a week", Now + 168h, Now + 169h),
        Span("also on now", Now - 3h, Now + 1h),
    };
    const StatusPageData data = Compose(Shop, Settings({"A", "B", "C"}), in);
    const struct {
        std::string name;
        std::string covering;
        system_clock::time_point start;
        system_clock::time_point end;
        bool active;
    } expected[] = {
        {"also on now", "everything", Now - 3h, Now + 1h, true},
        {"on now", "A", Now - 1h, Now + 1h, true},
        {"nightly", "B", Today + days{1} + 2h, Today + days{1} + 3h, false},
        {"in 3 days", "A and C", Now + 72h, Now + 73h, false},
        {"in exactly a week", "everything", Now + 168h, Now + 169h, false},
    };
    ASSERT_EQ(data.Maintenance.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(data.Maintenance[i], (StatusMaintenance{.Name = expected[i].name,
                                                          .Covering = expected[i].covering,
                                                          .StartUtc = expected[i].start,
                                                          .EndUtc = expected[i].end,
                                                          .Active = expected[i].active}));
    }
}

TEST(StatusPageComposeTest, APageThatShowsNoMonitorHasNothingButItsTitle) {
    Inputs in;
    in.Incidents = {Incident("open", IncidentState::Investigating, std::nullopt)};
    in.Windows = {Span("on now", Now - 1h, Now + 1h)};
    const StatusPageData data = Compose(Shop, Settings({}, {"Nowhere"}), in);
    EXPECT_TRUE(data.Groups.empty());
    EXPECT_TRUE(data.Incidents.empty());
    EXPECT_TRUE(data.Maintenance.empty());
    EXPECT_EQ(data.Title, "Shop status");
    EXPECT_EQ(StatusPage::Overall({}), (std::pair<std::string_view, std::string_view>{"Not checked yet", "unknown"}));
}

TEST(StatusPageComposeTest, CoveringNamesTheShownMonitorsTheTestHoldsFor) {
    const std::vector<OndrelMonitor> shown = Shop.Monitors.Items();
    const auto named = [](Names names) {
        return [names](const OndrelMonitor& monitor) {
            return std::find(names.begin(), names.end(), monitor.Name) != names.end();
        };
    };
    EXPECT_EQ(StatusPage::Covering(shown, named({"A", "B", "C", "D"})), "everything");
    EXPECT_EQ(StatusPage::Covering(shown, named({"C"})), "C");
    EXPECT_EQ(StatusPage::Covering(shown, named({"D", "A"})), "A and D");
    EXPECT_EQ(StatusPage::Covering(shown, named({"A", "B", "D"})), "A, B and D");
}

}  // namespace
}  // namespace wrenhold::ondrel
