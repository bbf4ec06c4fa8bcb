#pragma once

#include "monitor/store/SchemaStep.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wrenhold::monitor {

// The T-SQL of the base history store, all of it: the schema `wrenhold` version by version, the
// application lock that serialises migrations, the version row and the alert reads. Values are
// always '?' parameters; the one name ever written into the text is the checked database name of
// CreateDatabase. Column names that are SQL keywords (Server, Database, Name, Version, State, Rule,
// Value, Text) are bracket-quoted everywhere.
struct StoreSql {
    // The schema version this program makes and reads.
    static constexpr std::int32_t LatestVersion = 4;

    // The steps that raise the tables, one per version.
    using Migration = monitor::SchemaStep;
    static const std::array<Migration, LatestVersion> Migrations;

    // Takes the exclusive application lock "wrenhold.store" for the current transaction, waiting at
    // most LockWait; gives one row with sp_getapplock's status: 0 or 1 granted, below 0 not granted.
    static const std::string_view TakeLock;
    static constexpr std::chrono::seconds LockWait{60};  // the @LockTimeout written in TakeLock

    // One value: the stored schema version, or NULL when there is no version table or no row in it.
    static const std::string_view ReadVersion;
    // Sets the one version row; parameter: the version (int).
    static const std::string_view SetVersion;

    // Makes the database unless it exists; parameter: the same name (nvarchar(128)). The name goes
    // into the text between square brackets, inside which only "]" ends it, so a name that holds "]"
    // (or is empty) gives none. Give the name trimmed.
    [[nodiscard]] static std::optional<std::string> CreateDatabase(std::string_view name);

    // The open alerts, oldest first; no parameters.
    static const std::string_view OpenAlerts;
    // The alerts fired at or after a time and every open one, newest first; parameters: the most rows
    // (int) and the time (datetime2). Both alert reads give the columns AlertRows reads, in its order.
    static const std::string_view RecentAlerts;
};

}  // namespace wrenhold::monitor
