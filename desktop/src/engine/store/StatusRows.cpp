#include "engine/store/StatusRows.h"

#include "engine/store/OndrelStore.h"
#include "engine/store/StoreValues.h"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace wrenhold::ondrel {
namespace {

std::chrono::system_clock::time_point Time(const sql::SqlReader& row, std::size_t column) {
    return OndrelStore::Utc(row, column).value();
}

std::optional<std::string> TextOrNone(const sql::SqlReader& row, std::size_t column) {
    if (row.IsNull(column)) return std::nullopt;
    return row.GetString(column);
}

IncidentState State(const sql::SqlReader& row, std::size_t column) {
    return static_cast<IncidentState>(row.GetByte(column));
}

}  // namespace

MaintenanceWindow StatusRows::WindowFrom(const sql::SqlReader& row) {
    MaintenanceWindow window;
    window.Id = row.GetInt64(0);
    window.Name = row.GetString(1);
    window.Monitors = StoreValues::NamesFrom(row, 2);
    window.Groups = StoreValues::NamesFrom(row, 3);
    window.FromUtc = Time(row, 4);
    window.ToUtc = Time(row, 5);
    window.By = TextOrNone(row, 6);
    return window;
}

OndrelIncident StatusRows::IncidentFrom(const sql::SqlReader& row) {
    return OndrelIncident{
        .Id = row.GetInt64(0),
        .Title = row.GetString(1),
        .State = State(row, 2),
        .Monitors = StoreValues::NamesFrom(row, 3),
        .Groups = StoreValues::NamesFrom(row, 4),
        .StartedUtc = Time(row, 5),
        .ResolvedUtc = OndrelStore::Utc(row, 6),
        .By = TextOrNone(row, 7),
    };
}

StatusRows::Note StatusRows::NoteFrom(const sql::SqlReader& row) {
    return Note{
        .IncidentId = row.GetInt64(0),
        .Update =
            IncidentUpdate{
                .Id = row.GetInt64(1),
                .AtUtc = Time(row, 2),
                .State = State(row, 3),
                .Note = row.GetString(4),
                .By = TextOrNone(row, 5),
            },
    };
}

std::vector<OndrelIncident> StatusRows::WithNotes(std::vector<OndrelIncident> incidents,
                                                  const std::vector<Note>& notes) {
    std::unordered_map<std::int64_t, std::vector<IncidentUpdate>> byIncident;
    for (const Note& note : notes) byIncident[note.IncidentId].push_back(note.Update);
    for (OndrelIncident& incident : incidents) {
        const auto found = byIncident.find(incident.Id);
        if (found != byIncident.end()) incident.Updates = std::move(found->second);
    }
    return incidents;
}

}  // namespace wrenhold::ondrel
