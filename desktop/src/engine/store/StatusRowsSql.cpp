#include "engine/store/StatusRowsSql.h"

namespace wrenhold::ondrel {

// SET NOCOUNT ON keeps a statement's row count from standing before the batch's result, so that the
// caller reads the value the batch selects or outputs.

const std::string_view StatusRowsSql::InsertWindow = R"sql(SET NOCOUNT ON;
INSERT INTO wrenhold.OndrelMaintenance (Project, [Name], Monitors, Groups, StartUtc, EndUtc, [By], CreatedUtc)
OUTPUT inserted.MaintenanceId
VALUES (?, ?, ?, ?, ?, ?, ?, ?);)sql";

const std::string_view StatusRowsSql::Windows = R"sql(SET NOCOUNT ON;
SELECT MaintenanceId, [Name], Monitors, Groups, StartUtc, EndUtc, [By]
FROM wrenhold.OndrelMaintenance
WHERE Project = ? AND EndUtc > ?
ORDER BY StartUtc, MaintenanceId;)sql";

const std::string_view StatusRowsSql::EndWindow = R"sql(SET NOCOUNT ON;
DECLARE @id bigint = ?, @project nvarchar(256) = ?, @now datetime2 = ?;
DELETE FROM wrenhold.OndrelMaintenance
WHERE MaintenanceId = @id AND Project = @project AND StartUtc > @now;
DECLARE @deleted int = @@ROWCOUNT;
UPDATE wrenhold.OndrelMaintenance SET EndUtc = @now
WHERE MaintenanceId = @id AND Project = @project AND EndUtc > @now;
SELECT @deleted + @@ROWCOUNT;)sql";

const std::string_view StatusRowsSql::InsertIncident = R"sql(SET NOCOUNT ON;
INSERT INTO wrenhold.OndrelIncident (Project, Title, [State], Monitors, Groups, StartedUtc, ResolvedUtc, [By])
OUTPUT inserted.IncidentId
VALUES (?, ?, ?, ?, ?, ?, ?, ?);)sql";

// The update's row lock, held to the commit, serialises two notes written to one incident at once.
const std::string_view StatusRowsSql::UpdateIncident = R"sql(SET NOCOUNT ON;
DECLARE @state tinyint = ?, @resolved tinyint = ?, @now datetime2 = ?;
UPDATE wrenhold.OndrelIncident
SET [State] = @state,
    ResolvedUtc = CASE WHEN @state = @resolved THEN COALESCE(ResolvedUtc, @now) ELSE NULL END
WHERE IncidentId = ? AND Project = ?;
SELECT @@ROWCOUNT;)sql";

const std::string_view StatusRowsSql::InsertNote = R"sql(SET NOCOUNT ON;
INSERT INTO wrenhold.OndrelIncidentUpdate (IncidentId, AtUtc, [State], Note, [By])
OUTPUT inserted.UpdateId
VALUES (?, ?, ?, ?, ?);)sql";

const std::string_view StatusRowsSql::Incidents = R"sql(SET NOCOUNT ON;
DECLARE @project nvarchar(256) = ?, @id bigint = ?, @since datetime2 = ?;
SELECT i.IncidentId, i.Title, i.[State], i.Monitors, i.Groups, i.StartedUtc, i.ResolvedUtc, i.[By]
FROM wrenhold.OndrelIncident AS i
WHERE i.Project = @project
  AND (@id IS NULL OR i.IncidentId = @id)
  AND (@since IS NULL OR i.ResolvedUtc IS NULL OR i.ResolvedUtc >= @since)
ORDER BY i.StartedUtc DESC, i.IncidentId DESC;)sql";

const std::string_view StatusRowsSql::Notes = R"sql(SET NOCOUNT ON;
DECLARE @project nvarchar(256) = ?, @id bigint = ?, @since datetime2 = ?;
SELECT u.IncidentId, u.UpdateId, u.AtUtc, u.[State], u.Note, u.[By]
FROM wrenhold.OndrelIncidentUpdate AS u
JOIN wrenhold.OndrelIncident AS i ON i.IncidentId = u.IncidentId
WHERE i.Project = @project
  AND (@id IS NULL OR i.IncidentId = @id)
  AND (@since IS NULL OR i.ResolvedUtc IS NULL OR i.ResolvedUtc >= @since)
ORDER BY u.AtUtc DESC, u.UpdateId DESC;)sql";

}  // namespace wrenhold::ondrel
