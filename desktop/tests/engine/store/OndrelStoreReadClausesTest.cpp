// The clauses of the history store's reads that decide the figures and lists a user sees. No SQL
// Server runs here, so each clause is looked for in the text the store sends: a test that compared
// the text with the store's own constant would pass with the clause dropped from both.
#include "engine/store/OndrelStore.h"

#include "engine/store/OndrelStoreTesting.h"
#include "engine/store/StatusRowsTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono_literals;
using monitor::testing::OneLine;

// One read of the store, run against a scripted service that answers with no rows.
using ReadCall = std::function<void(core::Runtime&, const OndrelStore&)>;

const std::map<std::string, ReadCall>& Reads() {
    static const std::map<std::string, ReadCall> reads{
        {"availability",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.OndrelAsync("shop/web", At(0, 0) - 24h, At(0, 0), {})));
         }},
        {"day figures",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.DailyAsync("Shop", At(0, 0) - 24h * 90, At(0, 0), {})));
         }},
        {"history",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.HistoryAsync("shop/web", At(0, 0) - 24h, At(0, 0), 50, {})));
         }},
        {"host reports",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.ReportsAsync("shop/host", At(0, 0) - 24h, At(0, 0), 50, {})));
         }},
        {"maintenance windows",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.MaintenanceAsync("Shop", At(10, 0), {})));
         }},
        {"incidents",
         [](core::Runtime& runtime, const OndrelStore& store) {
             static_cast<void>(runtime.RunSync(store.IncidentsAsync("Shop", At(0, 0) - 24h * 30, {})));
         }},
    };
    return reads;
}

// The statement of the read whose text holds `table` (a read may send more than one), in one line.
std::string StatementOf(const std::string& read, const std::string& table) {
    core::Runtime runtime;
    ScriptedSqlService sql;
    const OndrelStore store(sql, ShopTarget);
    Reads().at(read)(runtime, store);
    for (const SqlCall& statement : sql.Statements()) {
        const std::string text = OneLine(statement.Text);
        if (text.find(table) != std::string::npos) return text;
    }
    ADD_FAILURE() << "the " << read << " read sent no statement reading " << table;
    return {};
}

struct Clause {
    std::string Read;
    std::string Table;     // what tells the read's statement apart
    std::string Fragment;  // the clause, white space as one space
    std::string Guards;    // what a user would see go wrong without it
};

const std::vector<Clause> Clauses{
    // A monitor's availability over the last day and the last 30 days.
    {"availability", "FROM wrenhold.OndrelCheck AS c", "JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = c.MonitorId",
     "checks of every monitor would count toward each one's availability"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "m.MonitorKey = ?",
     "checks of other monitors would count toward this one's availability"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "c.CheckedUtc >= ?",
     "checks older than the day or month would count"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "c.CheckedUtc < ?", "checks after the period's end would count"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "c.[State] <= ?",
     "checks that could not be made would count as down time"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "c.Maintenance IS NULL",
     "checks made in a maintenance window would count as down time"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "COUNT_BIG(*) AS Checks",
     "the number of checks the percentage is taken of would be missing"},
    {"availability", "FROM wrenhold.OndrelCheck AS c", "ISNULL(SUM(CONVERT(bigint, c.Up)), 0) AS UpChecks",
     "up checks would not be counted, nor a period without checks read as none up"},

    // The status page's figure per monitor and day, over the days it shows.
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = c.MonitorId",
     "checks would not be told apart by monitor"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "m.Project = ?",
     "monitors of other projects would show on this project's page"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "c.CheckedUtc >= ?", "days before the page's first would count"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "c.CheckedUtc < ?", "checks after the page's end would count"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "c.[State] <= ?",
     "checks that could not be made would make a day look down"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "c.Maintenance IS NULL",
     "a day with a maintenance window would look down"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "CAST(c.CheckedUtc AS date) AS CheckedDate",
     "a figure would not say which day it is for"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "GROUP BY m.MonitorKey, CAST(c.CheckedUtc AS date)",
     "the days of all monitors would run together into one figure"},
    {"day figures", "FROM wrenhold.OndrelCheck AS c", "SUM(CONVERT(bigint, c.Up)) AS UpChecks",
     "a day's up checks would not be counted"},

    // A monitor's newest checks.
    {"history", "FROM wrenhold.OndrelCheck AS c", "SELECT TOP (?)", "the list would hold every check, not the newest"},
    {"history", "FROM wrenhold.OndrelCheck AS c", "m.MonitorKey = ?", "other monitors' checks would be listed"},
    {"history", "FROM wrenhold.OndrelCheck AS c", "c.CheckedUtc >= ?", "checks before the range would be listed"},
    {"history", "FROM wrenhold.OndrelCheck AS c", "c.CheckedUtc < ?", "checks after the range would be listed"},
    {"history", "FROM wrenhold.OndrelCheck AS c", "ORDER BY c.CheckedUtc DESC",
     "the oldest checks would be kept and listed first"},

    // A host's reports over the hours its page shows.
    {"host reports", "FROM wrenhold.OndrelHostReport AS r",
     "JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = r.MonitorId", "reports would not be told apart by host"},
    {"host reports", "FROM wrenhold.OndrelHostReport AS r", "m.MonitorKey = ?",
     "other hosts' reports would show on this host's page"},
    {"host reports", "FROM wrenhold.OndrelHostReport AS r", "r.ReportedUtc >= ?",
     "reports older than the hours asked for would be charted"},
    {"host reports", "FROM wrenhold.OndrelHostReport AS r", "r.ReportedUtc < ?",
     "reports after the range would be charted"},
    {"host reports", "FROM wrenhold.OndrelHostReport AS r", "SELECT TOP (?)",
     "the read would hold every report, not the newest"},
    {"host reports", "FROM wrenhold.OndrelHostReport AS r", "ORDER BY r.ReportedUtc DESC",
     "the oldest reports would be kept and the newest taken for the oldest"},

    // The maintenance windows that are running or still to come.
    {"maintenance windows", "FROM wrenhold.OndrelMaintenance", "WHERE Project = ?",
     "other projects' windows would be listed"},
    {"maintenance windows", "FROM wrenhold.OndrelMaintenance", "EndUtc > ?", "windows that have ended would be listed"},
    {"maintenance windows", "FROM wrenhold.OndrelMaintenance", "ORDER BY StartUtc, MaintenanceId",
     "the windows would not be listed soonest first"},

    // The incidents of the last 30 days and their notes.
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "DECLARE @project nvarchar(256) = ?, @id bigint = ?, @since datetime2 = ?",
     "the project, incident and time would be taken for one another"},
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "i.Project = @project", "other projects' incidents would be listed"},
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "@id IS NULL OR i.IncidentId = @id",
     "an incident just written would be read back among all the others"},
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "@since IS NULL OR",
     "a read back of an incident resolved long ago would find nothing"},
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "i.ResolvedUtc IS NULL OR",
     "an incident still open would drop off the list"},
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "i.ResolvedUtc >= @since",
     "incidents resolved long ago would be listed"},
    {"incidents", "FROM wrenhold.OndrelIncident AS i", "ORDER BY i.StartedUtc DESC, i.IncidentId DESC",
     "the newest incident would not come first"},
    {"incidents", "FROM wrenhold.OndrelIncidentUpdate AS u",
     "DECLARE @project nvarchar(256) = ?, @id bigint = ?, @since datetime2 = ?",
     "the project, incident and time of the notes would be taken for one another"},
    {"incidents", "FROM wrenhold.OndrelIncidentUpdate AS u", "JOIN wrenhold.OndrelIncident AS i ON i.IncidentId = u.IncidentId",
     "notes would not be told apart by incident"},
    {"incidents", "FROM wrenhold.OndrelIncidentUpdate AS u", "i.Project = @project",
     "notes of other projects' incidents would be read"},
    {"incidents", "FROM wrenhold.OndrelIncidentUpdate AS u", "i.ResolvedUtc IS NULL OR",
     "the notes of an incident still open would be missing"},
    {"incidents", "FROM wrenhold.OndrelIncidentUpdate AS u", "i.ResolvedUtc >= @since",
     "notes of incidents resolved long ago would be read"},
    {"incidents", "FROM wrenhold.OndrelIncidentUpdate AS u", "ORDER BY u.AtUtc DESC, u.UpdateId DESC",
     "an incident's newest note would not come first"},
};

TEST(OndrelStoreReadClausesTest, EachReadHoldsTheClausesThatShapeWhatIsShown) {
    std::map<std::pair<std::string, std::string>, std::string> statements;
    for (const Clause& clause : Clauses) {
        const auto key = std::make_pair(clause.Read, clause.Table);
        if (!statements.contains(key)) statements[key] = StatementOf(clause.Read, clause.Table);
        EXPECT_NE(statements[key].find(clause.Fragment), std::string::npos)
            << "Without \"" << clause.Fragment << "\" in the " << clause.Read << " read, " << clause.Guards << ":\n"
            << statements[key];
    }
}

// The parameters are bound by position: each read's '?' must stand in the order its values are
// bound, one for each value.
struct Placeholders {
    std::string Read;
    std::vector<std::string> InBindingOrder;
};

const std::vector<Placeholders> Bindings{
    {"availability", {"m.MonitorKey = ?", "c.CheckedUtc >= ?", "c.CheckedUtc < ?", "c.[State] <= ?"}},
    {"day figures", {"m.Project = ?", "c.CheckedUtc >= ?", "c.CheckedUtc < ?", "c.[State] <= ?"}},
    {"history", {"TOP (?)", "m.MonitorKey = ?", "c.CheckedUtc >= ?", "c.CheckedUtc < ?"}},
    {"host reports", {"TOP (?)", "m.MonitorKey = ?", "r.ReportedUtc >= ?", "r.ReportedUtc < ?"}},
    {"maintenance windows", {"Project = ?", "EndUtc > ?"}},
};

TEST(OndrelStoreReadClausesTest, EachReadsPlaceholdersStandInTheOrderItsValuesAreBound) {
    for (const Placeholders& read : Bindings) {
        SCOPED_TRACE(read.Read);
        core::Runtime runtime;
        ScriptedSqlService sql;
        const OndrelStore store(sql, ShopTarget);
        Reads().at(read.Read)(runtime, store);
        const std::vector<SqlCall> statements = sql.Statements();
        ASSERT_EQ(statements.size(), 1U);
        const std::string text = OneLine(statements[0].Text);

        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '?')), statements[0].Parameters.size())
            << text;
        std::size_t after = 0;
        for (const std::string& placeholder : read.InBindingOrder) {
            const std::size_t at = text.find(placeholder, after);
            EXPECT_NE(at, std::string::npos) << "\"" << placeholder << "\" is not bound where its value is:\n" << text;
            if (at != std::string::npos) after = at + placeholder.size();
        }
    }
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
