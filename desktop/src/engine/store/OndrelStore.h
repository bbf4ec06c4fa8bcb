#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/status/MaintenanceWindow.h"
#include "engine/status/OndrelIncident.h"
#include "engine/store/OndrelFigure.h"
#include "engine/store/StoredCheck.h"
#include "engine/store/StoredMonitor.h"
#include "engine/store/StoredReport.h"
#include "monitor/ISqlService.h"
#include "monitor/store/MonitorStore.h"
#include "monitor/store/StoreStatus.h"
#include "sql/ISqlConnection.h"
#include "sql/SqlCommand.h"
#include "sql/SqlException.h"
#include "sql/SqlParameter.h"
#include "sql/SqlReader.h"
#include "sql/SqlTarget.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

// A project's history store as this program uses it: the product's tables in the schema `wrenhold`,
// beside the base tables of MonitorStore, which it makes ready first.
//
// Holds no connection, transaction or cache: every operation opens its own connection and closes it
// before it returns, so one store may serve concurrent calls. The SQL service must outlive the store
// and every operation must end before the store is destroyed.
//
// Failures the user can act on are OndrelException, SQL Server's error as their inner error (the
// desktop looks there for 208, a missing table, or 207, a missing column, to make or upgrade the
// store). A SQL login password that must be asked for, a missing sign-in, a stored JSON text that does
// not parse and cancellation pass unchanged.
class OndrelStore {
public:
    // The time limit of every command.
    static constexpr std::chrono::seconds CommandTimeout{120};

    OndrelStore(monitor::ISqlService& sql, sql::SqlTarget target);

    [[nodiscard]] const sql::SqlTarget& Target() const noexcept { return target_; }
    // The base store of the same database, which holds the collector's alerts.
    [[nodiscard]] const monitor::MonitorStore& Monitor() const noexcept { return base_; }

    // Makes the base tables ready through MonitorStore (its failures pass unchanged), then creates or
    // migrates the product's tables to OndrelSql::LatestVersion in one transaction under the exclusive
    // application lock "wrenhold.ondrel": a failure leaves them as they were. Gives the status of the
    // product's tables. Failures are OndrelException "Could not make the history store ready in ...",
    // or one that names the newer version of a store made by a newer program.
    [[nodiscard]] boost::asio::awaitable<monitor::StoreStatus> EnsureAsync(core::CancelToken token) const;

    // A connection to the target, signed in as the target says. SQL Server's failure to open it is
    // OndrelException "Could not open the history store, ...".
    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(
        core::CancelToken token) const;

    // The reads of what the collector writes, each on its own connection without a transaction. Time
    // ranges are half-open: from `fromUtc` up to but not including `toUtc`. A check counts towards
    // availability when its state is at most Critical and it was made outside maintenance; the history
    // returns every check. A stored JSON text that does not parse fails the whole read.

    // The stored monitors of the project, or of every project for none, by project, then group (none
    // first), then name.
    [[nodiscard]] boost::asio::awaitable<std::vector<StoredMonitor>> MonitorsAsync(std::optional<std::string> project,
                                                                                  core::CancelToken token) const;
    // The monitor's checks in the range, newest first, at most `most` of them (at least one).
    [[nodiscard]] boost::asio::awaitable<std::vector<StoredCheck>> HistoryAsync(
        std::string key, std::chrono::system_clock::time_point fromUtc, std::chrono::system_clock::time_point toUtc,
        std::int32_t most, core::CancelToken token) const;
    // How many of the monitor's checks in the range count, and how many of those were up.
    [[nodiscard]] boost::asio::awaitable<OndrelFigure> OndrelAsync(std::string key,
                                                                   std::chrono::system_clock::time_point fromUtc,
                                                                   std::chrono::system_clock::time_point toUtc,
                                                                   core::CancelToken token) const;
    // The same count per UTC day for each monitor of the project, by monitor key (compared exactly),
    // oldest day first; a monitor without a counted check in the range has no entry.
    [[nodiscard]] boost::asio::awaitable<std::unordered_map<std::string, std::vector<StatusDay>>> DailyAsync(
        std::optional<std::string> project, std::chrono::system_clock::time_point fromUtc,
        std::chrono::system_clock::time_point toUtc, core::CancelToken token) const;
    // The monitor's host reports in the range, newest first, at most `most` of them (at least one); a
    // report stored as the JSON null reads as an empty report.
    [[nodiscard]] boost::asio::awaitable<std::vector<StoredReport>> ReportsAsync(
        std::string key, std::chrono::system_clock::time_point fromUtc, std::chrono::system_clock::time_point toUtc,
        std::int32_t most, core::CancelToken token) const;

    // The row readers of any query that selects the columns of OndrelSql::Monitors or
    // OndrelSql::History, in their order. Kind and state numbers are carried as they are stored.
    [[nodiscard]] static StoredMonitor MonitorFrom(const sql::SqlReader& reader);
    [[nodiscard]] static StoredCheck CheckFrom(const sql::SqlReader& reader);

    // Runs a public operation's whole body, from opening its connection to closing it, wording SQL
    // Server's failures for the user: a missing table (208) as a store not made yet, any other error
    // as "Could not {activity} in the history store: ..." without the row values SQL Server quotes.
    // Every other failure, OndrelException from OpenAsync included, passes unchanged.
    template <typename T>
    [[nodiscard]] boost::asio::awaitable<T> StoreCallAsync(boost::asio::awaitable<T> body,
                                                           std::string_view activity) const {
        try {
            co_return co_await std::move(body);
        } catch (const sql::SqlException& failure) {
            Reword(failure, activity);
        }
    }

    // The primitives every statement runs through. They use nothing of the store: the caller gives
    // the connection, and a transaction begun on it holds every command the connection runs until
    // it ends. Parameters are '?' in the text, in order.

    // The statement with its parameters and CommandTimeout.
    [[nodiscard]] static sql::SqlCommand Command(std::string_view text, std::vector<sql::SqlParameter> parameters = {});

    // Runs a statement that gives no rows.
    [[nodiscard]] static boost::asio::awaitable<void> ExecuteAsync(sql::ISqlConnection& connection,
                                                                   std::string_view text,
                                                                   std::vector<sql::SqlParameter> parameters,
                                                                   core::CancelToken token);

    // The first column of the first row as T: std::int64_t (0 without a value) or
    // std::optional<std::int32_t> (none without a value). No row and NULL are no value. A value of
    // another type is converted: a number exactly, a text as invariant digits; one that does not fit
    // fails with std::out_of_range, a text of no whole number with std::invalid_argument.
    template <typename T>
    [[nodiscard]] static boost::asio::awaitable<T> ScalarAsync(sql::ISqlConnection& connection,
                                                               std::string_view text,
                                                               std::vector<sql::SqlParameter> parameters,
                                                               core::CancelToken token);

    // Every row of the result, in the server's order, each turned into a Row by `read`.
    template <typename Row>
    [[nodiscard]] static boost::asio::awaitable<std::vector<Row>> ListAsync(
        sql::ISqlConnection& connection, std::string_view text, std::vector<sql::SqlParameter> parameters,
        Row (*read)(const sql::SqlReader&), core::CancelToken token) {
        sql::SqlCommand command = Command(text, std::move(parameters));
        sql::SqlReader reader = co_await connection.QueryAsync(std::move(command), std::move(token));
        std::vector<Row> rows;
        rows.reserve(reader.RowCount());
        while (reader.Read()) rows.push_back(read(reader));
        co_return rows;
    }

    // The column's time as stored, which is UTC; none when it is NULL.
    [[nodiscard]] static std::optional<std::chrono::system_clock::time_point> Utc(const sql::SqlReader& reader,
                                                                                  std::size_t column);

    // Maintenance windows started by hand and status incidents with their notes: the only rows this
    // program writes, and their reads. Times given are UTC. Project names, window names and authors
    // are cut to their columns (the filters alike, so a long project name still finds its rows).

    // Stores the window (its FromUtc and ToUtc must be set) and gives it back with its new Id.
    [[nodiscard]] boost::asio::awaitable<MaintenanceWindow> StartMaintenanceAsync(std::string project,
                                                                                MaintenanceWindow window, UtcTime now,
                                                                                core::CancelToken token) const;
    // The project's windows that end after `after`, running and future alike, earliest start first.
    [[nodiscard]] boost::asio::awaitable<std::vector<MaintenanceWindow>> MaintenanceAsync(
        std::string project, UtcTime after, core::CancelToken token) const;
    // Deletes the project's window when it has not begun, or ends it now when it is running; false,
    // changing nothing, for a window that has ended or is not the project's.
    [[nodiscard]] boost::asio::awaitable<bool> EndMaintenanceAsync(std::string project, std::int64_t id,
                                                                   UtcTime now, core::CancelToken token) const;

    // Stores a new incident with its first note, both or neither, and gives it as stored. A title
    // or note that OndrelIncident::CheckedTitle or CheckedNote refuses fails with their
    // OndrelException before anything is stored. Once stored, the incident is the result even when
    // reading it back fails: then it is given as written, so that no one opens it twice.
    [[nodiscard]] boost::asio::awaitable<OndrelIncident> OpenIncidentAsync(
        std::string project, std::string title, IncidentState state, std::vector<std::string> monitors,
        std::vector<std::string> groups, std::string note, std::optional<std::string> by, UtcTime now,
        core::CancelToken token) const;
    // Sets the incident's state with a note, both or neither, and gives it with all its notes; none
    // when the project has no incident with that id. Resolving keeps an earlier resolution time; any
    // other state opens the incident again. A note stored but not read back fails with an
    // OndrelException that says it was added.
    [[nodiscard]] boost::asio::awaitable<std::optional<OndrelIncident>> UpdateIncidentAsync(
        std::string project, std::int64_t id, IncidentState state, std::string note, std::optional<std::string> by,
        UtcTime now, core::CancelToken token) const;
    // The project's open incidents and those resolved at or after `since`, newest first, each with
    // its notes, newest first.
    [[nodiscard]] boost::asio::awaitable<std::vector<OndrelIncident>> IncidentsAsync(std::string project,
                                                                                    UtcTime since,
                                                                                    core::CancelToken token) const;

private:
    // The bodies of the maintenance and incident operations, each run inside StoreCallAsync.
    [[nodiscard]] boost::asio::awaitable<MaintenanceWindow> StartMaintenanceBodyAsync(std::string project,
                                                                                    MaintenanceWindow window,
                                                                                    UtcTime now,
                                                                                    core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<std::vector<MaintenanceWindow>> MaintenanceBodyAsync(
        std::string project, UtcTime after, core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<bool> EndMaintenanceBodyAsync(std::string project, std::int64_t id,
                                                                       UtcTime now, core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<OndrelIncident> OpenIncidentBodyAsync(std::string project,
                                                                             OndrelIncident incident,
                                                                             std::string note,
                                                                             core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<std::optional<OndrelIncident>> UpdateIncidentBodyAsync(
        std::string project, std::int64_t id, IncidentUpdate update, core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<std::vector<OndrelIncident>> IncidentsBodyAsync(
        std::string project, UtcTime since, core::CancelToken token) const;

    // Writes one note in the transaction open on the connection; gives its id.
    [[nodiscard]] static boost::asio::awaitable<std::int64_t> AddNoteAsync(sql::ISqlConnection& connection,
                                                                           std::int64_t incidentId,
                                                                           IncidentUpdate note,
                                                                           core::CancelToken token);
    // The incident read shared by IncidentsAsync and the incident writes: the project's incidents,
    // only the one with `id` when given, only those open or resolved at or after `since` when given.
    [[nodiscard]] static boost::asio::awaitable<std::vector<OndrelIncident>> IncidentsOnAsync(
        sql::ISqlConnection& connection, std::string project, std::optional<std::int64_t> id,
        std::optional<UtcTime> since, core::CancelToken token);

    [[noreturn]] void Reword(const sql::SqlException& failure, std::string_view activity) const;

    monitor::ISqlService& sql_;
    sql::SqlTarget target_;
    monitor::MonitorStore base_;
};

extern template boost::asio::awaitable<std::int64_t> OndrelStore::ScalarAsync<std::int64_t>(
    sql::ISqlConnection&, std::string_view, std::vector<sql::SqlParameter>, core::CancelToken);
extern template boost::asio::awaitable<std::optional<std::int32_t>>
OndrelStore::ScalarAsync<std::optional<std::int32_t>>(sql::ISqlConnection&, std::string_view,
                                                      std::vector<sql::SqlParameter>, core::CancelToken);

}  // namespace wrenhold::ondrel
