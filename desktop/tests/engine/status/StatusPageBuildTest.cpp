#include "engine/status/StatusPage.h"

#include "core/runtime/OperationCanceledException.h"
#include "engine/project/OndrelProject.h"
#include "engine/status/StatusPageSettings.h"
#include "engine/store/OndrelStoreTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono;
using Cell = sql::SqlReader::Cell;
using Kind = SqlCall::Kind;

constexpr const char* MonitorsRead = "ORDER BY Project, [Group], [Name]";
constexpr const char* DailyRead = "AS CheckedDate";
constexpr const char* WindowsRead = "FROM wrenhold.OndrelMaintenance";
constexpr const char* IncidentsRead = "FROM wrenhold.OndrelIncident AS i";
constexpr const char* NotesRead = "FROM wrenhold.OndrelIncidentUpdate AS u";

const system_clock::time_point Now = sys_days{2026y / November / 2} + 20h + 5min;
const sys_days Today{2026y / November / 2};

Cell Time(system_clock::time_point utc) { return time_point_cast<sql::SqlTicks>(utc); }
Cell Number(std::int64_t value) { return value; }
std::string Key(std::string_view monitor) { return OndrelProject::KeyOf("Shop", monitor); }

OndrelProject Shop() {
    OndrelProject project = OndrelProject::Parse(R"({"name": "Shop", "monitors": [
        {"name": "A", "kind": "ping", "host": "a", "group": "Web"},
        {"name": "B", "kind": "ping", "host": "b", "group": "Web"},
        {"name": "C", "kind": "ping", "host": "c"}]})",
                                                 "/srv/projects/shop.ondrel.json");
    MaintenanceWindow planned;
    planned.Name = "Planned";
    planned.Monitors = {"A"};
    planned.FromUtc = Now - 1h;
    planned.ToUtc = Now + 1h;
    project.Maintenance = {planned};
    return project;
}

StatusPageSettings Settings() {
    StatusPageSettings settings;
    settings.Title = "Shop status";
    return settings;
}

sql::SqlReader MonitorRows(std::vector<std::pair<std::string, std::optional<std::int64_t>>> monitors) {
    std::vector<std::vector<Cell>> rows;
    std::int64_t id = 0;
    for (const auto& [name, state] : monitors) {
        rows.push_back({Number(++id), Key(name), std::string("Shop"), name, Number(2), name, Cell{}, Time(Now - 48h),
                        Time(Now - 1min), state ? Cell(*state) : Cell{}, std::string("ok"), Cell{}, Cell{}, Cell{},
                        Cell{}});
    }
    return Rows({"MonitorId", "MonitorKey", "Project", "Name", "Kind", "Address", "Group", "FirstSeenUtc",
                 "LastCheckedUtc", "LastState", "LastSummary", "LastBeatUtc", "LastBeatOk", "LastBeatFrom",
                 "LastBeatMessage"},
                std::move(rows));
}

class StatusPageBuildTest : public OndrelStoreFixture {
protected:
    void AnswerAll() {
        sql_.Answer(MonitorsRead, MonitorRows({{"A", 2}, {"B", 2}, {"C", 0}}));
        sql_.Answer(DailyRead, Rows({"MonitorKey", "CheckedDate", "Checks", "UpChecks"},
                                    {{Key("C"), Time(Today - days{1}), Number(4), Number(3)},
                                     {Key("C"), Time(Today), Number(2), Number(2)}}));
        sql_.Answer(WindowsRead,
                    Rows({"MaintenanceId", "Name", "Monitors", "Groups", "StartUtc", "EndUtc", "By"},
                         {{Number(41), std::string("By hand"), std::string(R"(["A","B"])"), Cell{}, Time(Now - 5min),
                           Time(Now + 25min), std::string("ana")}}));
        sql_.Answer(IncidentsRead,
                    Rows({"IncidentId", "Title", "State", "Monitors", "Groups", "StartedUtc", "ResolvedUtc", "By"},
                         {{Number(7), std::string("Slow pages"), Number(0), std::string(R"(["B"])"), Cell{},
                           Time(Now - 2h), Cell{}, Cell{}}}));
    }

    StatusPageData Build() { return Run(StatusPage::BuildAsync(project_, settings_, store_, Now, {})); }

    const OndrelProject project_ = Shop();
    const StatusPageSettings settings_ = Settings();
};

TEST_F(StatusPageBuildTest, ReadsTheStoreInOrderAndComposesThePage) {
    AnswerAll();

    const StatusPageData data = Build();

    EXPECT_EQ(data.Title, "Shop status");
    EXPECT_EQ(data.UpdatedUtc, Now);
    ASSERT_EQ(data.Groups.size(), 2U);
    const StatusMonitor& a = data.Groups[0].Monitors[0];
    const StatusMonitor& b = data.Groups[0].Monitors[1];
    const StatusMonitor& c = data.Groups[1].Monitors[0];
    // Down in the store, but held by windows: the project's planned window comes first.
    EXPECT_EQ(a.Level, StatusLevel::Maintenance);
    EXPECT_EQ(a.Maintenance, "Planned");
    EXPECT_EQ(b.Level, StatusLevel::Maintenance);
    EXPECT_EQ(b.Maintenance, "By hand");
    EXPECT_EQ(c.Level, StatusLevel::Working);
    ASSERT_EQ(c.Days.size(), StatusMonitor::DayCount);
    EXPECT_EQ(c.Days[StatusMonitor::DayCount - 2].Checks, 4);
    EXPECT_EQ(c.Days[StatusMonitor::DayCount - 1].Up, 2);
    ASSERT_EQ(data.Incidents.size(), 1U);
    EXPECT_EQ(data.Incidents[0].Title, "Slow pages");
    EXPECT_EQ(data.Incidents[0].Covering, "B");
    ASSERT_EQ(data.Maintenance.size(), 2U);
    EXPECT_EQ(data.Maintenance[0].Name, "Planned");  // by start
    EXPECT_EQ(data.Maintenance[1].Name, "By hand");

    // One read at a time, each on its own connection, in the order the page needs them.
    std::vector<std::string> reads;
    for (const SqlCall& call : sql_.Calls()) {
        if (call.What != Kind::Statement) continue;
        for (const char* fragment : {MonitorsRead, DailyRead, WindowsRead, IncidentsRead, NotesRead}) {
            if (call.Text.find(fragment) != std::string::npos) reads.emplace_back(fragment);
        }
    }
    EXPECT_EQ(reads, (std::vector<std::string>{MonitorsRead, DailyRead, WindowsRead, IncidentsRead, NotesRead}));
    EXPECT_EQ(sql_.Count(Kind::Open), 4U);
    EXPECT_EQ(sql_.OpenConnections(), 0);

    const std::vector<SqlCall> statements = sql_.Statements();
    EXPECT_EQ(std::get<std::string>(statements[0].Parameters.at(0).Get()), "Shop");
    const std::vector<sql::SqlParameter>& daily = statements[1].Parameters;
    EXPECT_EQ(std::get<std::string>(daily.at(0).Get()), "Shop");
    // From the start of the first of the 90 days up to just past now.
    EXPECT_EQ(std::get<sql::SqlDateTime>(daily.at(1).Get()), time_point_cast<sql::SqlTicks>(Today - days{89}));
    EXPECT_EQ(std::get<sql::SqlDateTime>(daily.at(2).Get()), time_point_cast<sql::SqlTicks>(Now + 1min));
    EXPECT_EQ(std::get<sql::SqlDateTime>(statements[2].Parameters.at(1).Get()), time_point_cast<sql::SqlTicks>(Now));
    // Incidents open, or resolved within the last week.
    EXPECT_EQ(std::get<sql::SqlDateTime>(statements[3].Parameters.at(2).Get()),
              time_point_cast<sql::SqlTicks>(Now - days{7}));
}

TEST_F(StatusPageBuildTest, AFailingReadEndsTheBuildAsTheStoreWordsIt) {
    AnswerAll();
    sql_.Fail(DailyRead, SqlError(208, "Invalid object name 'wrenhold.OndrelCheck'."));

    const std::optional<OndrelException> failure = OndrelFailure([&] { static_cast<void>(Build()); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()), "The history store in Shop has not been made yet.");
    EXPECT_EQ(sql_.Count(Kind::Open), 2U);  // nothing read after the failure
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(StatusPageBuildTest, CancellationEndsTheBuildAsCancelled) {
    AnswerAll();
    sql_.Fail(WindowsRead, std::make_exception_ptr(core::OperationCanceledException()));

    EXPECT_THROW(static_cast<void>(Build()), core::OperationCanceledException);
    EXPECT_EQ(sql_.Count(Kind::Open), 3U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
