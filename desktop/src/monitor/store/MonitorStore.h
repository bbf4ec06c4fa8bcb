#pragma once

#include "core/runtime/CancelToken.h"
#include "monitor/ISqlService.h"
#include "monitor/alerts/AlertState.h"
#include "monitor/store/StoreStatus.h"
#include "sql/ISqlConnection.h"
#include "sql/SqlTarget.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace wrenhold::monitor {

// The base part of a project's history store: the schema `wrenhold` that the collector fills, made
// and migrated to StoreSql::LatestVersion, and the reading of its alerts. Makes the database itself
// when it is missing, except on Azure SQL Database, where only the portal can.
//
// Failures the user can act on are MonitorException, SQL Server's error as their inner error.
// Cancellation and a missing or refused SQL login password (SqlPasswordRequiredException) pass
// unchanged. Every operation opens and closes its own connection, so one store may serve concurrent
// calls; the SQL service must outlive it and every operation must end before it is destroyed.
class MonitorStore {
public:
    MonitorStore(ISqlService& sql, sql::SqlTarget target) : sql_(sql), target_(std::move(target)) {}

    // Makes the database when it is missing, then creates or migrates the schema under the
    // exclusive application lock "wrenhold.store", all in one transaction: a failure leaves the
    // schema as it was.
    [[nodiscard]] boost::asio::awaitable<StoreStatus> EnsureAsync(core::CancelToken token) const;

    // The open alerts, oldest first.
    [[nodiscard]] boost::asio::awaitable<std::vector<alerts::AlertState>> OpenAlertsAsync(
        core::CancelToken token) const;

    // The alerts fired at or after `fromUtc` together with every open alert, newest first, at most
    // `most` of them (at least one).
    [[nodiscard]] boost::asio::awaitable<std::vector<alerts::AlertState>> AlertsAsync(
        std::chrono::system_clock::time_point fromUtc, std::int32_t most, core::CancelToken token) const;

private:
    [[nodiscard]] boost::asio::awaitable<void> MakeDatabaseAsync(core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(
        core::CancelToken token) const;

    ISqlService& sql_;
    sql::SqlTarget target_;
};

}  // namespace wrenhold::monitor
