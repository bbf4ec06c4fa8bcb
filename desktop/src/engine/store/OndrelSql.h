#pragma once

#include "monitor/store/SchemaStep.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace wrenhold::ondrel {

// The T-SQL of the product's tables in the history store, all of it: the tables version by version,
// the application lock that serialises their migrations, the version row and the reads. Values are
// always '?' parameters, declared as a T-SQL variable where a statement uses one twice. Column names that are SQL keywords (Name, Group, State, From, By, Version) are
// bracket-quoted everywhere.
struct OndrelSql {
    // The schema version of the product's tables that this program makes and reads.
    static constexpr std::int32_t LatestVersion = 5;

    // The steps that raise the tables, one per version.
    using Migration = monitor::SchemaStep;
    static const std::array<Migration, LatestVersion> Migrations;

    // Takes the exclusive application lock "wrenhold.ondrel" for the current transaction, waiting at
    // most LockWait; gives one row with sp_getapplock's status: 0 or 1 granted, below 0 not granted.
    static const std::string_view TakeLock;
    static constexpr std::chrono::seconds LockWait{60};  // the @LockTimeout written in TakeLock

    // One value: the stored version, or NULL when there is no version table or no row in it.
    static const std::string_view ReadVersion;
    // Sets every version row; parameter: the version (int).
    static const std::string_view SetVersion;

    // The monitors of a project, or of every project for NULL, by project, group (none first) and
    // name; parameter: the project (nvarchar(256)). Gives the columns OndrelStore::MonitorFrom reads.
    static const std::string_view Monitors;
    // A monitor's newest checks in a half-open time range; parameters: the most rows (int), the key
    // (nvarchar(400)), from and to (datetime2). Gives the columns OndrelStore::CheckFrom reads.
    static const std::string_view History;
    // How many of a monitor's checks in a time range count, and how many of those were up;
    // parameters: the key, from, to and the worst state that counts (tinyint).
    static const std::string_view Ondrel;
    // The same count per monitor key and UTC date over a project's monitors; parameters: the project,
    // from, to and the worst state that counts. Gives key, date, checks, up checks.
    static const std::string_view Daily;
    // A monitor's newest host reports in a time range; parameters as History. Gives id, time, where
    // from and the report's JSON.
    static const std::string_view Reports;
};

}  // namespace wrenhold::ondrel
