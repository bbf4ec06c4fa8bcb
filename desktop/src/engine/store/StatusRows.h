#pragma once

#include "engine/status/MaintenanceWindow.h"
#include "engine/status/OndrelIncident.h"
#include "sql/SqlReader.h"

#include <cstdint>
#include <vector>

namespace wrenhold::ondrel {

// The records of the history store's maintenance and incident rows, read from the columns of
// StatusRowsSql's queries in their order. Times are marked UTC as stored; a NULL list column is an
// empty list; a state number outside IncidentState is carried as that number.
struct StatusRows {
    // A window started by hand: its id, name, monitors, groups, start, end and author; every other
    // member keeps its default.
    [[nodiscard]] static MaintenanceWindow WindowFrom(const sql::SqlReader& row);

    // An incident without its notes.
    [[nodiscard]] static OndrelIncident IncidentFrom(const sql::SqlReader& row);

    // A note with the id of its incident.
    struct Note {
        std::int64_t IncidentId = 0;
        IncidentUpdate Update{};
    };
    [[nodiscard]] static Note NoteFrom(const sql::SqlReader& row);

    // The incidents, in their order, each given the notes of its id in the notes' order.
    [[nodiscard]] static std::vector<OndrelIncident> WithNotes(std::vector<OndrelIncident> incidents,
                                                               const std::vector<Note>& notes);
};

}  // namespace wrenhold::ondrel
