#include "engine/store/OndrelSql.h"

namespace wrenhold::ondrel {

namespace {

// Version 1: the schema (left to the base store, which makes it first, unless it is missing), then
// the version row, the monitors and their checks. SET NOCOUNT ON keeps the INSERT's row count from
// ending the batch's first result, so that an error in any later statement reaches the caller.
constexpr std::array<std::string_view, 2> Version1{
    R"sql(IF SCHEMA_ID(N'wrenhold') IS NULL EXEC (N'CREATE SCHEMA wrenhold');)sql",
    R"sql(SET NOCOUNT ON;

CREATE TABLE wrenhold.OndrelVersion (
    [Version] int NOT NULL
);
INSERT INTO wrenhold.OndrelVersion ([Version]) VALUES (0);

CREATE TABLE wrenhold.OndrelMonitor (
    MonitorId int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_OndrelMonitor PRIMARY KEY CLUSTERED,
    MonitorKey nvarchar(400) NOT NULL CONSTRAINT UQ_OndrelMonitor_Key UNIQUE,
    Project nvarchar(256) NOT NULL,
    [Name] nvarchar(256) NOT NULL,
    Kind tinyint NOT NULL,
    Address nvarchar(2000) NOT NULL,
    [Group] nvarchar(256) NULL,
    FirstSeenUtc datetime2(0) NOT NULL,
    LastCheckedUtc datetime2(3) NULL,
    LastState tinyint NULL,
    LastSummary nvarchar(2000) NULL
);

CREATE TABLE wrenhold.OndrelCheck (
    CheckId bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_OndrelCheck PRIMARY KEY CLUSTERED,
    MonitorId int NOT NULL
        CONSTRAINT FK_OndrelCheck_Monitor REFERENCES wrenhold.OndrelMonitor (MonitorId) ON DELETE CASCADE,
    CheckedUtc datetime2(3) NOT NULL,
    Location nvarchar(128) NULL,
    [State] tinyint NOT NULL,
    Up bit NOT NULL,
    ResponseMs float NULL,
    DaysLeft int NULL,
    Summary nvarchar(2000) NOT NULL,
    Error nvarchar(2000) NULL,
    Details nvarchar(max) NULL
);
CREATE INDEX IX_OndrelCheck_Monitor_Time ON wrenhold.OndrelCheck (MonitorId, CheckedUtc DESC);
CREATE INDEX IX_OndrelCheck_Time ON wrenhold.OndrelCheck (CheckedUtc);)sql",
};

// Version 2: each monitor's newest heartbeat.
constexpr std::array<std::string_view, 1> Version2{
    R"sql(ALTER TABLE wrenhold.OndrelMonitor ADD
    LastBeatUtc datetime2(3) NULL,
    LastBeatOk bit NULL,
    LastBeatFrom nvarchar(128) NULL,
    LastBeatMessage nvarchar(500) NULL;)sql",
};

// Version 3: the host agents' reports.
constexpr std::array<std::string_view, 1> Version3{
    R"sql(SET NOCOUNT ON;

CREATE TABLE wrenhold.OndrelHostReport (
    ReportId bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_OndrelHostReport PRIMARY KEY CLUSTERED,
    MonitorId int NOT NULL
        CONSTRAINT FK_OndrelHostReport_Monitor REFERENCES wrenhold.OndrelMonitor (MonitorId) ON DELETE CASCADE,
    ReportedUtc datetime2(3) NOT NULL,
    [From] nvarchar(128) NULL,
    CpuPercent real NOT NULL,
    MemoryPercent real NOT NULL,
    DiskFreePercent real NULL,
    OndrelSeconds float NOT NULL,
    Report nvarchar(max) NOT NULL
);
CREATE INDEX IX_OndrelHostReport_Monitor_Time ON wrenhold.OndrelHostReport (MonitorId, ReportedUtc DESC);
CREATE INDEX IX_OndrelHostReport_Time ON wrenhold.OndrelHostReport (ReportedUtc);)sql",
};

// Version 4: the maintenance window a check was made in, and the windows started by hand.
constexpr std::array<std::string_view, 2> Version4{
    R"sql(ALTER TABLE wrenhold.OndrelCheck ADD Maintenance nvarchar(256) NULL;)sql",
    R"sql(SET NOCOUNT ON;

CREATE TABLE wrenhold.OndrelMaintenance (
    MaintenanceId bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_OndrelMaintenance PRIMARY KEY CLUSTERED,
    Project nvarchar(256) NOT NULL,
    [Name] nvarchar(256) NOT NULL,
    Monitors nvarchar(max) NULL,
    Groups nvarchar(max) NULL,
    StartUtc datetime2(0) NOT NULL,
    EndUtc datetime2(0) NOT NULL,
    [By] nvarchar(256) NULL,
    CreatedUtc datetime2(0) NOT NULL
);
CREATE INDEX IX_OndrelMaintenance_Project_End ON wrenhold.OndrelMaintenance (Project, EndUtc);)sql",
};

// Version 5: status incidents and their notes.
constexpr std::array<std::string_view, 1> Version5{
    R"sql(SET NOCOUNT ON;

CREATE TABLE wrenhold.OndrelIncident (
    IncidentId bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_OndrelIncident PRIMARY KEY CLUSTERED,
    Project nvarchar(256) NOT NULL,
    Title nvarchar(200) NOT NULL,
    [State] tinyint NOT NULL,
    Monitors nvarchar(max) NULL,
    Groups nvarchar(max) NULL,
    StartedUtc datetime2(0) NOT NULL,
    ResolvedUtc datetime2(0) NULL,
    [By] nvarchar(256) NULL
);
CREATE INDEX IX_OndrelIncident_Project ON wrenhold.OndrelIncident (Project, StartedUtc DESC);

CREATE TABLE wrenhold.OndrelIncidentUpdate (
    UpdateId bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_OndrelIncidentUpdate PRIMARY KEY CLUSTERED,
    IncidentId bigint NOT NULL
        CONSTRAINT FK_OndrelIncidentUpdate_Incident REFERENCES wrenhold.OndrelIncident (IncidentId) ON DELETE CASCADE,
    AtUtc datetime2(0) NOT NULL,
    [State] tinyint NOT NULL,
    Note nvarchar(4000) NOT NULL,
    [By] nvarchar(256) NULL
);
CREATE INDEX IX_OndrelIncidentUpdate_Incident ON wrenhold.OndrelIncidentUpdate (IncidentId, AtUtc DESC);)sql",
};

}  // namespace

const std::array<OndrelSql::Migration, OndrelSql::LatestVersion> OndrelSql::Migrations{{
    {1, Version1},
    {2, Version2},
    {3, Version3},
    {4, Version4},
    {5, Version5},
}};

// The status is selected rather than ignored: a lock that was not granted must stop the migration.
const std::string_view OndrelSql::TakeLock = R"sql(SET NOCOUNT ON;
DECLARE @status int;
EXEC @status = sp_getapplock @Resource = N'wrenhold.ondrel', @LockMode = 'Exclusive',
    @LockOwner = 'Transaction', @LockTimeout = 60000;
SELECT @status AS LockStatus;)sql";

const std::string_view OndrelSql::ReadVersion =
    R"sql(IF OBJECT_ID(N'wrenhold.OndrelVersion') IS NULL SELECT CAST(NULL AS int)
ELSE EXEC (N'SELECT MAX([Version]) FROM wrenhold.OndrelVersion');)sql";

const std::string_view OndrelSql::SetVersion = R"sql(UPDATE wrenhold.OndrelVersion SET [Version] = ?;)sql";

const std::string_view OndrelSql::Monitors = R"sql(DECLARE @project nvarchar(256) = ?;
SELECT MonitorId, MonitorKey, Project, [Name], Kind, Address, [Group], FirstSeenUtc, LastCheckedUtc, LastState,
    LastSummary, LastBeatUtc, LastBeatOk, LastBeatFrom, LastBeatMessage
FROM wrenhold.OndrelMonitor
WHERE @project IS NULL OR Project = @project
ORDER BY Project, [Group], [Name];)sql";

const std::string_view OndrelSql::History =
    R"sql(SELECT TOP (?) c.CheckId, c.CheckedUtc, c.Location, c.[State], c.Up, c.ResponseMs, c.DaysLeft, c.Summary,
    c.Error, c.Details, c.Maintenance
FROM wrenhold.OndrelCheck AS c
JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = c.MonitorId
WHERE m.MonitorKey = ? AND c.CheckedUtc >= ? AND c.CheckedUtc < ?
ORDER BY c.CheckedUtc DESC;)sql";

// A check counts when its state is at most the given one and it was made outside maintenance.
const std::string_view OndrelSql::Ondrel =
    R"sql(SELECT COUNT_BIG(*) AS Checks, ISNULL(SUM(CONVERT(bigint, c.Up)), 0) AS UpChecks
FROM wrenhold.OndrelCheck AS c
JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = c.MonitorId
WHERE m.MonitorKey = ? AND c.CheckedUtc >= ? AND c.CheckedUtc < ?
    AND c.[State] <= ? AND c.Maintenance IS NULL;)sql";

const std::string_view OndrelSql::Daily =
    R"sql(SELECT m.MonitorKey, CAST(c.CheckedUtc AS date) AS CheckedDate, COUNT_BIG(*) AS Checks,
    SUM(CONVERT(bigint, c.Up)) AS UpChecks
FROM wrenhold.OndrelCheck AS c
JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = c.MonitorId
WHERE m.Project = ? AND c.CheckedUtc >= ? AND c.CheckedUtc < ?
    AND c.[State] <= ? AND c.Maintenance IS NULL
GROUP BY m.MonitorKey, CAST(c.CheckedUtc AS date);)sql";

const std::string_view OndrelSql::Reports =
    R"sql(SELECT TOP (?) r.ReportId, r.ReportedUtc, r.[From], r.Report
FROM wrenhold.OndrelHostReport AS r
JOIN wrenhold.OndrelMonitor AS m ON m.MonitorId = r.MonitorId
WHERE m.MonitorKey = ? AND r.ReportedUtc >= ? AND r.ReportedUtc < ?
ORDER BY r.ReportedUtc DESC;)sql";

}  // namespace wrenhold::ondrel
