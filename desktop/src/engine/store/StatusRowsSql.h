#pragma once

#include <string_view>

namespace wrenhold::ondrel {

// The T-SQL of the only rows this program writes to the history store, and of their reads:
// maintenance windows started by hand, status incidents and their notes. Every value is a '?'
// parameter, bound in the order each statement's comment lists. Column names that are SQL keywords
// (Name, State, By) are bracket-quoted everywhere.
struct StatusRowsSql {
    // Stores a window and gives its new MaintenanceId. Parameters: project, name (nvarchar(256)),
    // monitors, groups (nvarchar(max) JSON lists or NULL), start, end (datetime2), by (nvarchar(256)),
    // now (datetime2).
    static const std::string_view InsertWindow;

    // The project's windows that end after a time, by start, then id. Parameters: project
    // (nvarchar(256)), the time (datetime2). Columns as StatusRows::WindowFrom reads them.
    static const std::string_view Windows;

    // Deletes the window when it has not begun, else ends a running one now; gives the number of rows
    // deleted or ended. Parameters: id (bigint), project (nvarchar(256)), now (datetime2).
    static const std::string_view EndWindow;

    // Stores an incident and gives its new IncidentId. Parameters: project (nvarchar(256)), title
    // (nvarchar(200)), state (tinyint), monitors, groups (nvarchar(max) JSON lists or NULL), started,
    // resolved (datetime2, NULL while open), by (nvarchar(256)).
    static const std::string_view InsertIncident;

    // Sets an incident's state: resolving keeps a resolution time already set, any other state clears
    // it. Gives the number of rows changed, 0 when the project has no incident with that id.
    // Parameters: state, the Resolved state (tinyint), now (datetime2), id (bigint), project
    // (nvarchar(256)).
    static const std::string_view UpdateIncident;

    // Stores a note and gives its new UpdateId. Parameters: incident id (bigint), at (datetime2),
    // state (tinyint), note (nvarchar(4000)), by (nvarchar(256)).
    static const std::string_view InsertNote;

    // The project's incidents, newest first; and their notes, newest first, each with its incident's
    // id. Both take the same filter: project (nvarchar(256)), an incident id (bigint, NULL for all),
    // a time since which resolved incidents count (datetime2, NULL for all). Columns as
    // StatusRows::IncidentFrom and StatusRows::NoteFrom read them.
    static const std::string_view Incidents;
    static const std::string_view Notes;
};

}  // namespace wrenhold::ondrel
