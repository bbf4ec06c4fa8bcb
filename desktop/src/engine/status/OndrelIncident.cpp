#include "engine/status/OndrelIncident.h"

#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/status/MonitorSelection.h"
#include "monitor/HealthRules.h"
#include "monitor/scheduling/JobSchedule.h"

#include <algorithm>

namespace wrenhold::ondrel {
namespace {

// The text trimmed, absent reading as empty, and whether it holds 1 to `limit` UTF-16 units.
std::pair<std::string, bool> TrimmedWithin(const std::optional<std::string>& given, std::size_t limit) {
    std::string trimmed(given ? text::Trim(*given) : std::string_view());
    const std::size_t length = text::Utf16Length(trimmed);
    return {std::move(trimmed), length >= 1 && length <= limit};
}

}  // namespace

std::string_view OndrelIncident::Words(IncidentState state) noexcept {
    switch (state) {
        case IncidentState::Identified: return "Identified";
        case IncidentState::Monitoring: return "Monitoring";
        case IncidentState::Resolved: return "Resolved";
        case IncidentState::Investigating: break;
    }
    return "Investigating";
}

bool OndrelIncident::Covers(const OndrelMonitor& monitor) const {
    return Selects(Monitors, Groups, monitor);
}

std::string OndrelIncident::Covering() const {
    if (Monitors.empty() && Groups.empty()) return "everything";
    std::vector<std::string> items(Monitors.begin(), Monitors.end());
    for (const std::string& group : Groups) items.push_back("the " + group + " group");
    return monitor::scheduling::JobSchedule::Join(items);
}

std::string OndrelIncident::CheckedNote(const std::optional<std::string>& note) {
    auto [trimmed, fits] = TrimmedWithin(note, IncidentUpdate::MaxNote);
    if (!fits) {
        // The limit is written as the program's English words write counts: 4,000.
        throw OndrelException("An incident's note says what is happening, in 1 to " +
                              monitor::HealthRules::Plural(static_cast<std::int32_t>(IncidentUpdate::MaxNote),
                                                           "character") +
                              ".");
    }
    return std::move(trimmed);
}

std::string OndrelIncident::CheckedTitle(const std::optional<std::string>& title) {
    auto [trimmed, fits] = TrimmedWithin(title, MaxTitle);
    if (!fits) {
        throw OndrelException("An incident needs a title of 1 to " + std::to_string(MaxTitle) +
                              " characters, such as Checkout is slow.");
    }
    return std::move(trimmed);
}

OndrelIncident::Subject OndrelIncident::Checked(const OndrelProject& project, const std::optional<std::string>& title,
                                                std::span<const std::string> monitors,
                                                std::span<const std::string> groups) {
    std::string checkedTitle = CheckedTitle(title);
    CheckedNames names = CheckNames(project, monitors, groups);
    return Subject{std::move(checkedTitle), std::move(names.Monitors), std::move(names.Groups)};
}

}  // namespace wrenhold::ondrel
