#include "monitor/store/StoreSql.h"

namespace wrenhold::monitor {

namespace {

// Version 1: the schema, then the version row and the tables of checks. SET NOCOUNT ON keeps the
// INSERT's row count from ending the batch's first result, so that an error in any later statement
// of the batch reaches the caller.
constexpr std::array<std::string_view, 2> Version1{
    R"sql(IF SCHEMA_ID(N'wrenhold') IS NULL EXEC (N'CREATE SCHEMA wrenhold');)sql",
    R"sql(SET NOCOUNT ON;

CREATE TABLE wrenhold.StoreVersion (
    [Version] int NOT NULL
);
INSERT INTO wrenhold.StoreVersion ([Version]) VALUES (0);

CREATE TABLE wrenhold.MonitoredServer (
    ServerId int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_MonitoredServer PRIMARY KEY CLUSTERED,
    ServerKey nvarchar(400) NOT NULL CONSTRAINT UQ_MonitoredServer_Key UNIQUE,
    [Server] nvarchar(256) NOT NULL,
    [Database] nvarchar(128) NOT NULL,
    [Name] nvarchar(256) NULL,
    Kind tinyint NULL,
    [Version] nvarchar(128) NULL,
    FirstSeenUtc datetime2(0) NOT NULL,
    LastCheckedUtc datetime2(3) NULL,
    LastState tinyint NULL
);

CREATE TABLE wrenhold.HealthCheck (
    CheckId bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_HealthCheck PRIMARY KEY CLUSTERED,
    ServerId int NOT NULL CONSTRAINT FK_HealthCheck_Server REFERENCES wrenhold.MonitoredServer (ServerId),
    CheckedUtc datetime2(3) NOT NULL,
    Overall tinyint NOT NULL,
    Error nvarchar(2000) NULL,
    Report varbinary(max) NOT NULL
);
CREATE INDEX IX_HealthCheck_Server_Time ON wrenhold.HealthCheck (ServerId, CheckedUtc DESC);
CREATE INDEX IX_HealthCheck_Time ON wrenhold.HealthCheck (CheckedUtc);

CREATE TABLE wrenhold.HealthArea (
    CheckId bigint NOT NULL
        CONSTRAINT FK_HealthArea_Check REFERENCES wrenhold.HealthCheck (CheckId) ON DELETE CASCADE,
    Area tinyint NOT NULL,
    [State] tinyint NOT NULL,
    Summary nvarchar(2000) NOT NULL,
    CONSTRAINT PK_HealthArea PRIMARY KEY CLUSTERED (CheckId, Area)
);

CREATE TABLE wrenhold.Metric (
    CheckId bigint NOT NULL
        CONSTRAINT FK_Metric_Check REFERENCES wrenhold.HealthCheck (CheckId) ON DELETE CASCADE,
    [Name] varchar(64) NOT NULL,
    [Value] float NOT NULL,
    CONSTRAINT PK_Metric PRIMARY KEY CLUSTERED (CheckId, [Name])
);)sql",
};

// Version 2: the alerts, clustered by when they fired; the key is nonclustered.
constexpr std::array<std::string_view, 1> Version2{
    R"sql(CREATE TABLE wrenhold.Alert (
    AlertKey uniqueidentifier NOT NULL CONSTRAINT PK_Alert PRIMARY KEY NONCLUSTERED,
    ServerKey nvarchar(400) NOT NULL,
    [Server] nvarchar(256) NOT NULL,
    [Database] nvarchar(128) NOT NULL,
    [Name] nvarchar(256) NOT NULL,
    [Rule] tinyint NOT NULL,
    [State] tinyint NOT NULL,
    WorstState tinyint NOT NULL,
    Message nvarchar(2000) NOT NULL,
    FiredUtc datetime2(3) NOT NULL,
    UpdatedUtc datetime2(3) NOT NULL,
    LastSentUtc datetime2(3) NOT NULL,
    ResolvedUtc datetime2(3) NULL
);
CREATE CLUSTERED INDEX CX_Alert_Fired ON wrenhold.Alert (FiredUtc);
CREATE INDEX IX_Alert_Open ON wrenhold.Alert (ResolvedUtc, ServerKey);)sql",
};

// Version 3: query texts and their statistics per check.
constexpr std::array<std::string_view, 1> Version3{
    R"sql(CREATE TABLE wrenhold.QueryText (
    QueryHash varchar(18) NOT NULL CONSTRAINT PK_QueryText PRIMARY KEY CLUSTERED,
    [Text] nvarchar(4000) NOT NULL,
    FirstSeenUtc datetime2(0) NOT NULL
);

CREATE TABLE wrenhold.QueryStat (
    CheckId bigint NOT NULL
        CONSTRAINT FK_QueryStat_Check REFERENCES wrenhold.HealthCheck (CheckId) ON DELETE CASCADE,
    QueryHash varchar(18) NOT NULL,
    [Database] nvarchar(128) NOT NULL,
    Executions bigint NOT NULL,
    CpuMs float NOT NULL,
    DurationMs float NOT NULL,
    Reads bigint NOT NULL,
    Writes bigint NOT NULL,
    CONSTRAINT PK_QueryStat PRIMARY KEY CLUSTERED (CheckId, QueryHash)
);
CREATE INDEX IX_QueryStat_Hash ON wrenhold.QueryStat (QueryHash);)sql",
};

// Version 4: the latest inventory read of each server.
constexpr std::array<std::string_view, 1> Version4{
    R"sql(CREATE TABLE wrenhold.Inventory (
    ServerKey nvarchar(400) NOT NULL CONSTRAINT PK_Inventory PRIMARY KEY CLUSTERED,
    [Server] nvarchar(256) NOT NULL,
    [Database] nvarchar(128) NOT NULL,
    [Name] nvarchar(256) NOT NULL,
    ReadUtc datetime2(3) NOT NULL,
    Findings int NOT NULL,
    Inventory varbinary(max) NOT NULL
);)sql",
};

}  // namespace

const std::array<StoreSql::Migration, StoreSql::LatestVersion> StoreSql::Migrations{{
    {1, Version1},
    {2, Version2},
    {3, Version3},
    {4, Version4},
}};

// The status is selected rather than ignored: a lock that was not granted must stop the migration.
const std::string_view StoreSql::TakeLock = R"sql(SET NOCOUNT ON;
DECLARE @status int;
EXEC @status = sp_getapplock @Resource = N'wrenhold.store', @LockMode = 'Exclusive',
    @LockOwner = 'Transaction', @LockTimeout = 60000;
SELECT @status AS LockStatus;)sql";

const std::string_view StoreSql::ReadVersion =
    R"sql(IF OBJECT_ID(N'wrenhold.StoreVersion') IS NULL SELECT CAST(NULL AS int)
ELSE EXEC (N'SELECT MAX([Version]) FROM wrenhold.StoreVersion');)sql";

const std::string_view StoreSql::SetVersion = R"sql(UPDATE wrenhold.StoreVersion SET [Version] = ?;)sql";

std::optional<std::string> StoreSql::CreateDatabase(std::string_view name) {
    if (name.empty() || name.find(']') != std::string_view::npos) return std::nullopt;
    std::string statement = "IF DB_ID(?) IS NULL CREATE DATABASE [";
    statement.append(name).append("];");
    return statement;
}

const std::string_view StoreSql::OpenAlerts = R"sql(SELECT AlertKey, ServerKey, [Server], [Database], [Name], [Rule], [State], WorstState,
    Message, FiredUtc, UpdatedUtc, LastSentUtc, ResolvedUtc
FROM wrenhold.Alert
WHERE ResolvedUtc IS NULL
ORDER BY FiredUtc;)sql";

const std::string_view StoreSql::RecentAlerts = R"sql(SELECT TOP (?) AlertKey, ServerKey, [Server], [Database], [Name], [Rule], [State], WorstState,
    Message, FiredUtc, UpdatedUtc, LastSentUtc, ResolvedUtc
FROM wrenhold.Alert
WHERE FiredUtc >= ? OR ResolvedUtc IS NULL
ORDER BY FiredUtc DESC;)sql";

}  // namespace wrenhold::monitor
