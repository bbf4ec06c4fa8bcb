#pragma once

#include "engine/project/SharedList.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

struct OndrelMonitor;
struct OndrelProject;

// Where an incident stands; the history store keeps it as this number.
enum class IncidentState : std::int32_t {
    Investigating = 0,
    Identified = 1,
    Monitoring = 2,
    Resolved = 3,
};

// One dated note of an incident, with the state it set.
struct IncidentUpdate {
    static constexpr std::size_t MaxNote = 4000;  // UTF-16 units

    std::int64_t Id = 0;
    std::chrono::system_clock::time_point AtUtc{};
    IncidentState State = IncidentState::Investigating;
    std::string Note{};
    std::optional<std::string> By{};

    friend bool operator==(const IncidentUpdate&, const IncidentUpdate&) = default;
};

// A public account of a problem as the history store keeps it: what it is about, its state and its
// notes. Immutable; compares member by member, the lists by identity. Every member has an
// initializer, so a record is made with designated initializers naming only what differs.
struct OndrelIncident {
    static constexpr std::size_t MaxTitle = 200;  // UTF-16 units

    std::int64_t Id = 0;
    std::string Title{};
    IncidentState State = IncidentState::Investigating;
    SharedList<std::string> Monitors{};  // as the project spells them; with Groups empty, every monitor
    SharedList<std::string> Groups{};
    std::chrono::system_clock::time_point StartedUtc{};
    std::optional<std::chrono::system_clock::time_point> ResolvedUtc{};  // none while open
    std::optional<std::string> By{};
    SharedList<IncidentUpdate> Updates{};  // newest first

    // A later note may open a resolved incident again.
    [[nodiscard]] bool Open() const noexcept { return State != IncidentState::Resolved; }

    // The newest note, or null when there is none.
    [[nodiscard]] const IncidentUpdate* Latest() const noexcept { return Updates.empty() ? nullptr : &Updates[0]; }

    // "Investigating", "Identified", "Monitoring" or "Resolved"; a number outside the states reads as
    // "Investigating".
    [[nodiscard]] static std::string_view Words(IncidentState state) noexcept;

    // Every monitor when the incident names neither monitors nor groups, else those it names and
    // those of the groups it names (names ignore case).
    [[nodiscard]] bool Covers(const OndrelMonitor& monitor) const;

    // "everything", or the monitors and then "the <group> group" for each group, as words:
    // "API, Shop and the Web group".
    [[nodiscard]] std::string Covering() const;

    // The note trimmed, when it holds 1 to MaxNote units; otherwise an OndrelException.
    [[nodiscard]] static std::string CheckedNote(const std::optional<std::string>& note);

    // The title trimmed, when it holds 1 to MaxTitle units; otherwise an OndrelException.
    [[nodiscard]] static std::string CheckedTitle(const std::optional<std::string>& title);

    // What a new incident stores: the trimmed title (see CheckedTitle) and the monitor and group
    // names checked against the project (see CheckNames). The first problem, in that order, fails
    // with an OndrelException worded for the user.
    struct Subject {
        std::string Title;
        std::vector<std::string> Monitors;
        std::vector<std::string> Groups;
    };
    [[nodiscard]] static Subject Checked(const OndrelProject& project, const std::optional<std::string>& title,
                                         std::span<const std::string> monitors, std::span<const std::string> groups);

    friend bool operator==(const OndrelIncident&, const OndrelIncident&) = default;
};

}  // namespace wrenhold::ondrel
