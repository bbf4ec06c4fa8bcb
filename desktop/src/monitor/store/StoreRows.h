#pragma once

#include "monitor/alerts/AlertState.h"
#include "sql/SqlReader.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace wrenhold::monitor {

// Typed reads of the history store's columns.
struct Column {
    // A datetime2 column as a UTC time, taken as stored (the store keeps UTC); none when it is NULL.
    [[nodiscard]] static std::optional<std::chrono::system_clock::time_point> Utc(const sql::SqlReader& reader,
                                                                                  std::size_t column);
};

// The reader's current row of an alert query (StoreSql::OpenAlerts, StoreSql::RecentAlerts), its
// columns read by position. A NULL where the table allows none fails as the reader's getters do.
[[nodiscard]] alerts::AlertState AlertFrom(const sql::SqlReader& reader);

}  // namespace wrenhold::monitor
