#include "app/ViewModels/LatestAlertViewModel.h"

#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/OpenCommand.h"
#include "app/Views/OndrelWords.h"
#include "common/Commands/AsyncCommand.h"

namespace wrenhold::desktop {
namespace {

QString WhenOf(const monitor::alerts::AlertState& alert, std::chrono::system_clock::time_point now) {
    std::string when = "Fired " + OndrelWords::Ago(alert.FiredUtc, now);
    when += alert.ResolvedUtc ? ", fine again " + OndrelWords::Ago(*alert.ResolvedUtc, now) : ", still open";
    return QString::fromStdString(when);
}

}  // namespace

LatestAlertViewModel::LatestAlertViewModel(monitor::alerts::AlertState alert, std::chrono::system_clock::time_point now,
                                           OpenAction open, QObject* parent)
    : StateItemViewModel(alert.ResolvedUtc ? monitor::HealthState::Ok : alert.State, parent),
      alert_(std::move(alert)),
      when_(WhenOf(alert_, now)),
      open_(std::move(open)) {}

LatestAlertViewModel::~LatestAlertViewModel() = default;

QString LatestAlertViewModel::Title() const { return AlertRowViewModel::TitleOf(alert_); }

AsyncCommand* LatestAlertViewModel::OpenCommand() {
    if (!openCommand_) {
        openCommand_ = MakeOpenCommand([this] { open_(QString::fromStdString(alert_.ServerName)); });
    }
    return openCommand_.get();
}

}  // namespace wrenhold::desktop
