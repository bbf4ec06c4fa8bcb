#include "app/ViewModels/AlertRowViewModel.h"

#include "app/Views/OndrelWords.h"
#include "monitor/alerts/AlertRules.h"

#include <fmt/format.h>

namespace wrenhold::desktop {

AlertRowViewModel::AlertRowViewModel(monitor::alerts::AlertState alert, std::chrono::system_clock::time_point now,
                                     QObject* parent)
    : StateItemViewModel(alert.State, parent),
      alert_(std::move(alert)),
      when_(QString::fromStdString(fmt::format("Fired {}, changed {}", OndrelWords::Ago(alert_.FiredUtc, now),
                                               OndrelWords::Ago(alert_.UpdatedUtc, now)))) {}

QString AlertRowViewModel::TitleOf(const monitor::alerts::AlertState& alert) {
    return QString::fromStdString(
        fmt::format("{}: {}", alert.ServerName, monitor::alerts::AlertRules::TitleOf(alert.Rule)));
}

}  // namespace wrenhold::desktop
