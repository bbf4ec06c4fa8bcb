#include "app/ViewModels/MonitorRowViewModel.h"

#include "app/Views/OndrelWords.h"
#include "core/text/Text.h"
#include "engine/store/OndrelFigure.h"
#include "engine/store/StoredMonitor.h"
#include "monitor/HealthRules.h"
#include "monitor/alerts/AlertState.h"

#include <fmt/format.h>

namespace wrenhold::desktop {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Whether the availability line counts the checks made here rather than the store's figure.
bool CountsHere(const QString& ondrel) { return ondrel.isNull() || ondrel.endsWith(QLatin1String(" here")); }

std::string Capitalized(std::string words) {
    if (!words.empty()) words.replace(0, 1, text::ToUpper(words.substr(0, 1)));
    return words;
}

}  // namespace

MonitorRowViewModel::MonitorRowViewModel(ondrel::OndrelProject project, ondrel::OndrelMonitor monitor,
                                         QObject* parent)
    : StateItemViewModel(std::nullopt, parent),
      project_(std::move(project)),
      monitor_(std::move(monitor)),
      key_(ondrel::OndrelProject::KeyOf(project_, monitor_)),
      name_(Text(monitor_.Name)),
      kind_(Text(OndrelWords::Kind(monitor_.Kind))),
      kindLine_(monitor_.Group ? kind_ + QStringLiteral(" in ") + Text(*monitor_.Group) : kind_),
      where_(Text(OndrelWords::Where(monitor_))),
      line_(QStringLiteral("Not checked yet")) {}

void MonitorRowViewModel::Show(const ondrel::OndrelCheck& check, Time now) {
    check_ = check;
    SetState(check.State);
    SetProperty(line_, Text(check.Summary), &MonitorRowViewModel::lineChanged);
    SetProperty(when_, Text("Checked " + OndrelWords::Ago(check.CheckedUtc, now)), &MonitorRowViewModel::whenChanged);

    if (check.ResponseMs) {
        responses_.push_back({check.CheckedUtc, *check.ResponseMs});
        if (responses_.size() > MaxResponses) responses_.pop_front();
    }
    if (!check.Failed()) {
        ++counted_;
        if (check.Up) ++up_;
    }

    if (!CountsHere(ondrel_)) return;
    const QString ondrel =
        counted_ == 0 ? QString()
                      : Text(fmt::format("{} of {} up here", up_, monitor::HealthRules::Plural(counted_, "check")));
    SetProperty(ondrel_, ondrel, &MonitorRowViewModel::ondrelChanged);
}

void MonitorRowViewModel::ShowStored(const ondrel::StoredMonitor& stored, const monitor::alerts::AlertState* alert,
                                     Time now) {
    std::optional<Time> seen = stored.LastCheckedUtc;
    if (!seen && stored.LastBeat) seen = stored.LastBeat->AtUtc;
    if (!seen) return;
    if (check_ && check_->CheckedUtc >= *seen) return;

    if (stored.LastCheckedUtc) {
        SetState(stored.LastState);
        std::string line;
        if (alert && !alert->Message.empty()) {
            line = alert->Message;
        } else if (!text::IsBlank(stored.LastSummary)) {
            line = *stored.LastSummary;
        } else {
            line = Capitalized(OndrelWords::State(stored.LastState)) + ", as the collector saw it";
        }
        SetProperty(line_, Text(line), &MonitorRowViewModel::lineChanged);
        SetProperty(when_, Text("Seen by the collector " + OndrelWords::Ago(*stored.LastCheckedUtc, now)),
                    &MonitorRowViewModel::whenChanged);
        return;
    }

    const ondrel::LastBeat& beat = *stored.LastBeat;
    SetState(beat.Ok ? monitor::HealthState::Ok : monitor::HealthState::Critical);
    std::string line = "Last called " + OndrelWords::Ago(beat.AtUtc, now);
    if (!text::IsBlank(beat.From)) line += " from " + *beat.From;
    if (!beat.Ok) line += ", reporting a failure";
    SetProperty(line_, Text(line + "."), &MonitorRowViewModel::lineChanged);
    SetProperty(when_, Text("Heard by the collector " + OndrelWords::Ago(beat.AtUtc, now)),
                &MonitorRowViewModel::whenChanged);
}

void MonitorRowViewModel::ShowOndrel(const ondrel::OndrelFigure& figure) {
    const QString ondrel = figure.Checks == 0 ? QStringLiteral("No checks in 30 days")
                                              : Text(OndrelWords::Percent(figure) + " up over 30 days");
    SetProperty(ondrel_, ondrel, &MonitorRowViewModel::ondrelChanged);
}

}  // namespace wrenhold::desktop
