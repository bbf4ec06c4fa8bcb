#include "app/ViewModels/IncidentRowViewModel.h"

#include "app/Views/OndrelWords.h"
#include "core/text/Text.h"
#include "monitor/HealthRules.h"

namespace wrenhold::desktop {
namespace {

monitor::HealthState StateOf(ondrel::IncidentState state) {
    switch (state) {
        case ondrel::IncidentState::Resolved: return monitor::HealthState::Ok;
        case ondrel::IncidentState::Identified:
        case ondrel::IncidentState::Monitoring: return monitor::HealthState::Warning;
        case ondrel::IncidentState::Investigating: break;
    }
    return monitor::HealthState::Critical;
}

QString AboutOf(const ondrel::OndrelIncident& incident, std::chrono::system_clock::time_point now) {
    std::string about = "About " + incident.Covering();
    about += incident.ResolvedUtc ? ", resolved " + OndrelWords::Local(*incident.ResolvedUtc)
                                  : ", open " + monitor::HealthRules::Age(now - incident.StartedUtc);
    return QString::fromStdString(about);
}

std::vector<DetailRowViewModel> NotesOf(const ondrel::OndrelIncident& incident) {
    std::vector<DetailRowViewModel> notes;
    notes.reserve(incident.Updates.size());
    for (const ondrel::IncidentUpdate& update : incident.Updates) {
        std::string value = std::string(ondrel::OndrelIncident::Words(update.State)) + ". " + update.Note;
        if (!text::IsBlank(update.By)) value += " (" + *update.By + ")";
        notes.push_back({QString::fromStdString(OndrelWords::Local(update.AtUtc)), QString::fromStdString(value)});
    }
    return notes;
}

}  // namespace

IncidentRowViewModel::IncidentRowViewModel(ondrel::OndrelIncident incident, std::chrono::system_clock::time_point now,
                                           QObject* parent)
    : StateItemViewModel(StateOf(incident.State), parent),
      incident_(std::move(incident)),
      about_(AboutOf(incident_, now)),
      notes_(NotesOf(incident_)) {}

QString IncidentRowViewModel::StateWord() const {
    return QString::fromUtf8(ondrel::OndrelIncident::Words(incident_.State));
}

}  // namespace wrenhold::desktop
