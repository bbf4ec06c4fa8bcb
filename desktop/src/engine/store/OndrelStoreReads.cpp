#include "engine/store/HostReportJsonContext.h"
#include "engine/store/OndrelSql.h"
#include "engine/store/OndrelStore.h"
#include "engine/store/StoreValues.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace wrenhold::ondrel {

namespace {

using boost::asio::awaitable;
using Clock = std::chrono::system_clock;

// The worst state that counts towards availability: Ok, Warning and Critical count; NotAvailable
// and Failed say nothing of the target.
const std::uint8_t Counted = static_cast<std::uint8_t>(monitor::HealthState::Critical);

using DayRow = std::pair<std::string, StatusDay>;

// A stored report before its JSON is read.
struct ReportRow {
    std::int64_t ReportId;
    Clock::time_point ReportedUtc;
    std::optional<std::string> From;
    std::string Json;
};

OndrelFigure FigureFrom(const sql::SqlReader& reader) {
    const std::int32_t checks = reader.GetInt32(0);
    const std::int32_t up = reader.GetInt32(1);
    return {.Checks = checks, .Up = up, .Down = checks - up};
}

DayRow DayFrom(const sql::SqlReader& reader) {
    const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(reader.GetDateTime(1));
    return {reader.GetString(0),
            StatusDay{.Date = std::chrono::year_month_day{date}, .Checks = reader.GetInt32(2), .Up = reader.GetInt32(3)}};
}

ReportRow ReportFrom(const sql::SqlReader& reader) {
    return {
        .ReportId = reader.GetInt64(0),
        .ReportedUtc = OndrelStore::Utc(reader, 1).value(),
        .From = reader.IsNull(2) ? std::nullopt : std::optional<std::string>(reader.GetString(2)),
        .Json = reader.GetString(3),
    };
}

// The report of a stored text; the JSON null gives a report with empty texts, zero figures and no lists.
HostReport ReportOf(const std::string& json) {
    std::optional<HostReport> report = HostReportJsonContext::ReadHostReport(json);
    if (report) return std::move(*report);
    return HostReport{.Host = std::string(),
                      .Os = std::string(),
                      .Agent = std::string(),
                      .Disks = ReportList<DiskReport>(std::in_place),
                      .Services = ReportList<ServiceReport>(std::in_place),
                      .Processes = ReportList<ProcessReport>(std::in_place),
                      .Events = ReportList<EventReport>(std::in_place)};
}

awaitable<std::vector<StoredMonitor>> MonitorsBodyAsync(const OndrelStore& store, std::optional<std::string> project,
                                                        core::CancelToken token) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await store.OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{StoreValues::Name(project)};
    std::vector<StoredMonitor> monitors = co_await OndrelStore::ListAsync(
        *connection, OndrelSql::Monitors, std::move(parameters), &OndrelStore::MonitorFrom, token);
    co_return monitors;
}

awaitable<std::vector<StoredCheck>> HistoryBodyAsync(const OndrelStore& store, std::string key,
                                                     Clock::time_point fromUtc, Clock::time_point toUtc,
                                                     std::int32_t most, core::CancelToken token) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await store.OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{StoreValues::Int(std::max(most, 1)), StoreValues::Key(key),
                                              StoreValues::Time(fromUtc), StoreValues::Time(toUtc)};
    std::vector<StoredCheck> checks = co_await OndrelStore::ListAsync(*connection, OndrelSql::History,
                                                                      std::move(parameters), &OndrelStore::CheckFrom,
                                                                      token);
    co_return checks;
}

awaitable<OndrelFigure> OndrelBodyAsync(const OndrelStore& store, std::string key, Clock::time_point fromUtc,
                                        Clock::time_point toUtc, core::CancelToken token) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await store.OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{StoreValues::Key(key), StoreValues::Time(fromUtc),
                                              StoreValues::Time(toUtc), StoreValues::State(Counted)};
    const std::vector<OndrelFigure> figures =
        co_await OndrelStore::ListAsync(*connection, OndrelSql::Ondrel, std::move(parameters), &FigureFrom, token);
    co_return figures.empty() ? OndrelFigure{} : figures.front();
}

awaitable<std::unordered_map<std::string, std::vector<StatusDay>>> DailyBodyAsync(const OndrelStore& store,
                                                                                  std::optional<std::string> project,
                                                                                  Clock::time_point fromUtc,
                                                                                  Clock::time_point toUtc,
                                                                                  core::CancelToken token) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await store.OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{StoreValues::Name(project), StoreValues::Time(fromUtc),
                                              StoreValues::Time(toUtc), StoreValues::State(Counted)};
    std::vector<DayRow> rows =
        co_await OndrelStore::ListAsync(*connection, OndrelSql::Daily, std::move(parameters), &DayFrom, token);
    // The server groups by key and day in no particular order.
    std::unordered_map<std::string, std::vector<StatusDay>> days;
    for (DayRow& row : rows) days[std::move(row.first)].push_back(row.second);
    for (auto& [key, list] : days) {
        std::sort(list.begin(), list.end(), [](const StatusDay& a, const StatusDay& b) { return a.Date < b.Date; });
    }
    co_return days;
}

awaitable<std::vector<StoredReport>> ReportsBodyAsync(const OndrelStore& store, std::string key,
                                                      Clock::time_point fromUtc, Clock::time_point toUtc,
                                                      std::int32_t most, core::CancelToken token) {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await store.OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{StoreValues::Int(std::max(most, 1)), StoreValues::Key(key),
                                              StoreValues::Time(fromUtc), StoreValues::Time(toUtc)};
    std::vector<ReportRow> rows =
        co_await OndrelStore::ListAsync(*connection, OndrelSql::Reports, std::move(parameters), &ReportFrom, token);
    // Read once every row is in: a report that does not parse fails the whole read.
    std::vector<StoredReport> reports;
    reports.reserve(rows.size());
    for (ReportRow& row : rows) {
        reports.push_back({.ReportId = row.ReportId,
                           .ReportedUtc = row.ReportedUtc,
                           .From = std::move(row.From),
                           .Report = ReportOf(row.Json)});
    }
    co_return reports;
}

}  // namespace

awaitable<std::vector<StoredMonitor>> OndrelStore::MonitorsAsync(std::optional<std::string> project,
                                                                 core::CancelToken token) const {
    awaitable<std::vector<StoredMonitor>> body = MonitorsBodyAsync(*this, std::move(project), std::move(token));
    std::vector<StoredMonitor> monitors = co_await StoreCallAsync(std::move(body), "read the monitors");
    co_return monitors;
}

awaitable<std::vector<StoredCheck>> OndrelStore::HistoryAsync(std::string key, Clock::time_point fromUtc,
                                                              Clock::time_point toUtc, std::int32_t most,
                                                              core::CancelToken token) const {
    awaitable<std::vector<StoredCheck>> body =
        HistoryBodyAsync(*this, std::move(key), fromUtc, toUtc, most, std::move(token));
    std::vector<StoredCheck> checks = co_await StoreCallAsync(std::move(body), "read the history");
    co_return checks;
}

awaitable<OndrelFigure> OndrelStore::OndrelAsync(std::string key, Clock::time_point fromUtc, Clock::time_point toUtc,
                                                 core::CancelToken token) const {
    awaitable<OndrelFigure> body = OndrelBodyAsync(*this, std::move(key), fromUtc, toUtc, std::move(token));
    const OndrelFigure figure = co_await StoreCallAsync(std::move(body), "read the ondrel");
    co_return figure;
}

awaitable<std::unordered_map<std::string, std::vector<StatusDay>>> OndrelStore::DailyAsync(
    std::optional<std::string> project, Clock::time_point fromUtc, Clock::time_point toUtc,
    core::CancelToken token) const {
    awaitable<std::unordered_map<std::string, std::vector<StatusDay>>> body =
        DailyBodyAsync(*this, std::move(project), fromUtc, toUtc, std::move(token));
    std::unordered_map<std::string, std::vector<StatusDay>> days =
        co_await StoreCallAsync(std::move(body), "read the days");
    co_return days;
}

awaitable<std::vector<StoredReport>> OndrelStore::ReportsAsync(std::string key, Clock::time_point fromUtc,
                                                               Clock::time_point toUtc, std::int32_t most,
                                                               core::CancelToken token) const {
    awaitable<std::vector<StoredReport>> body =
        ReportsBodyAsync(*this, std::move(key), fromUtc, toUtc, most, std::move(token));
    std::vector<StoredReport> reports = co_await StoreCallAsync(std::move(body), "read the reports");
    co_return reports;
}

}  // namespace wrenhold::ondrel
