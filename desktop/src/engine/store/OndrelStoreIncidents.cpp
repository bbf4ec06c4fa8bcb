#include "engine/store/OndrelStore.h"

#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/store/StatusRows.h"
#include "engine/store/StatusRowsSql.h"
#include "engine/store/StoreValues.h"

#include <exception>
#include <utility>

// Status incidents and their notes: an incident is stored with its first note, and a change of state
// with its note, each pair in one transaction, so that neither is ever stored without the other.
namespace wrenhold::ondrel {

using boost::asio::awaitable;

namespace {

sql::SqlParameter StateParameter(IncidentState state) {
    return StoreValues::State(static_cast<std::uint8_t>(state));
}

// The filter of both incident reads, made afresh for each.
std::vector<sql::SqlParameter> IncidentFilter(const std::string& project, std::optional<std::int64_t> id,
                                              std::optional<UtcTime> since) {
    return {
        StoreValues::Name(project),
        StoreValues::Id(id),
        StoreValues::Time(since),
    };
}

}  // namespace

awaitable<OndrelIncident> OndrelStore::OpenIncidentAsync(std::string project, std::string title, IncidentState state,
                                                         std::vector<std::string> monitors,
                                                         std::vector<std::string> groups, std::string note,
                                                         std::optional<std::string> by, UtcTime now,
                                                         core::CancelToken token) const {
    // A title or note too long for its column is refused as the dialog refuses it, never cut.
    OndrelIncident incident{
        .Title = OndrelIncident::CheckedTitle(title),
        .State = state,
        .Monitors = std::move(monitors),
        .Groups = std::move(groups),
        .StartedUtc = now,
        .ResolvedUtc = state == IncidentState::Resolved ? std::optional<UtcTime>(now) : std::nullopt,
        .By = std::move(by),
    };
    std::string checkedNote = OndrelIncident::CheckedNote(note);
    awaitable<OndrelIncident> body =
        OpenIncidentBodyAsync(std::move(project), std::move(incident), std::move(checkedNote), token);
    OndrelIncident opened = co_await StoreCallAsync(std::move(body), "open the incident");
    co_return opened;
}

awaitable<std::optional<OndrelIncident>> OndrelStore::UpdateIncidentAsync(std::string project, std::int64_t id,
                                                                          IncidentState state, std::string note,
                                                                          std::optional<std::string> by, UtcTime now,
                                                                          core::CancelToken token) const {
    IncidentUpdate update{
        .AtUtc = now,
        .State = state,
        .Note = OndrelIncident::CheckedNote(note),
        .By = std::move(by),
    };
    awaitable<std::optional<OndrelIncident>> body =
        UpdateIncidentBodyAsync(std::move(project), id, std::move(update), token);
    std::optional<OndrelIncident> updated = co_await StoreCallAsync(std::move(body), "add the note");
    co_return updated;
}

awaitable<std::vector<OndrelIncident>> OndrelStore::IncidentsAsync(std::string project, UtcTime since,
                                                                   core::CancelToken token) const {
    awaitable<std::vector<OndrelIncident>> body = IncidentsBodyAsync(std::move(project), since, token);
    std::vector<OndrelIncident> incidents = co_await StoreCallAsync(std::move(body), "read the incidents");
    co_return incidents;
}

awaitable<OndrelIncident> OndrelStore::OpenIncidentBodyAsync(std::string project, OndrelIncident incident,
                                                             std::string note, core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    IncidentUpdate first{
        .AtUtc = incident.StartedUtc, .State = incident.State, .Note = std::move(note), .By = incident.By};
    {
        // Leaving this block before the commit rolls the incident and its note back together.
        const std::unique_ptr<sql::ISqlTransaction> transaction = co_await connection->BeginTransactionAsync(token);
        std::vector<sql::SqlParameter> parameters{
            StoreValues::Name(project),
            StoreValues::Title(incident.Title),
            StateParameter(incident.State),
            StoreValues::Names(incident.Monitors.Items()),
            StoreValues::Names(incident.Groups.Items()),
            StoreValues::Time(incident.StartedUtc),
            StoreValues::Time(incident.ResolvedUtc),
            StoreValues::Name(incident.By),
        };
        incident.Id = co_await ScalarAsync<std::int64_t>(*connection, StatusRowsSql::InsertIncident,
                                                         std::move(parameters), token);
        first.Id = co_await AddNoteAsync(*connection, incident.Id, first, token);
        co_await transaction->CommitAsync(token);
    }

    // The incident is stored now. Should reading it back fail, it is reported as written, not as a
    // failure, so that the user does not open it a second time.
    std::optional<OndrelIncident> stored;
    try {
        std::vector<OndrelIncident> read =
            co_await IncidentsOnAsync(*connection, project, incident.Id, std::nullopt, token);
        if (read.size() == 1) stored = std::move(read.front());
    } catch (const sql::SqlException&) {
    } catch (const core::OperationCanceledException&) {
    }
    if (stored) co_return std::move(*stored);
    // As the store keeps it: the author cut to its column.
    if (incident.By) incident.By = std::string(text::CutUtf16(*incident.By, StoreValues::NameWidth));
    first.By = incident.By;
    incident.Updates = std::vector<IncidentUpdate>{std::move(first)};
    co_return incident;
}

awaitable<std::optional<OndrelIncident>> OndrelStore::UpdateIncidentBodyAsync(std::string project, std::int64_t id,
                                                                              IncidentUpdate update,
                                                                              core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    {
        // Leaving this block before the commit rolls the state and its note back together.
        const std::unique_ptr<sql::ISqlTransaction> transaction = co_await connection->BeginTransactionAsync(token);
        std::vector<sql::SqlParameter> parameters{
            StateParameter(update.State),
            StateParameter(IncidentState::Resolved),
            StoreValues::Time(update.AtUtc),
            StoreValues::Id(id),
            StoreValues::Name(project),
        };
        const std::int64_t changed = co_await ScalarAsync<std::int64_t>(*connection, StatusRowsSql::UpdateIncident,
                                                                        std::move(parameters), token);
        if (changed == 0) co_return std::nullopt;
        co_await AddNoteAsync(*connection, id, update, token);
        co_await transaction->CommitAsync(token);
    }

    // The note is stored now: a failure to read the incident back must not read as a failure to add
    // it, or the user would add it again.
    std::exception_ptr unread;
    try {
        std::vector<OndrelIncident> read = co_await IncidentsOnAsync(*connection, project, id, std::nullopt, token);
        if (read.size() == 1) co_return std::move(read.front());
    } catch (const sql::SqlException&) {
        unread = std::current_exception();
    }
    throw OndrelException("The note was added, but the incident could not be read back. Refresh to see it.", unread);
}

awaitable<std::vector<OndrelIncident>> OndrelStore::IncidentsBodyAsync(std::string project, UtcTime since,
                                                                       core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    std::vector<OndrelIncident> incidents = co_await IncidentsOnAsync(*connection, project, std::nullopt, since, token);
    co_return incidents;
}

awaitable<std::int64_t> OndrelStore::AddNoteAsync(sql::ISqlConnection& connection, std::int64_t incidentId,
                                                  IncidentUpdate note, core::CancelToken token) {
    std::vector<sql::SqlParameter> parameters{
        StoreValues::Id(incidentId),
        StoreValues::Time(note.AtUtc),
        StateParameter(note.State),
        StoreValues::Note(note.Note),
        StoreValues::Name(note.By),
    };
    const std::int64_t noteId =
        co_await ScalarAsync<std::int64_t>(connection, StatusRowsSql::InsertNote, std::move(parameters), token);
    co_return noteId;
}

awaitable<std::vector<OndrelIncident>> OndrelStore::IncidentsOnAsync(sql::ISqlConnection& connection,
                                                                     std::string project,
                                                                     std::optional<std::int64_t> id,
                                                                     std::optional<UtcTime> since,
                                                                     core::CancelToken token) {
    std::vector<sql::SqlParameter> incidentFilter = IncidentFilter(project, id, since);
    std::vector<OndrelIncident> incidents = co_await ListAsync(
        connection, StatusRowsSql::Incidents, std::move(incidentFilter), &StatusRows::IncidentFrom, token);
    std::vector<sql::SqlParameter> noteFilter = IncidentFilter(project, id, since);
    std::vector<StatusRows::Note> notes =
        co_await ListAsync(connection, StatusRowsSql::Notes, std::move(noteFilter), &StatusRows::NoteFrom, token);
    co_return StatusRows::WithNotes(std::move(incidents), notes);
}

}  // namespace wrenhold::ondrel
