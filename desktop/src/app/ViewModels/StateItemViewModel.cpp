#include "app/ViewModels/StateItemViewModel.h"

#include "app/Views/OndrelWords.h"
#include "common/ViewModels/AnnouncedChange.h"

namespace wrenhold::desktop {

StateItemViewModel::StateItemViewModel(std::optional<monitor::HealthState> state, QObject* parent)
    : ViewModelBase(parent), state_(state) {}

void StateItemViewModel::SetState(std::optional<monitor::HealthState> state) {
    if (state == state_) return;
    ChangeAnnounced(*this,
                    {QStringLiteral("state"), QStringLiteral("isOk"), QStringLiteral("isWarning"),
                     QStringLiteral("isCritical"), QStringLiteral("isFailed"), QStringLiteral("stateText")},
                    [&] {
                        state_ = state;
                        emit stateChanged();
                    });
}

QString StateItemViewModel::StateText() const { return QString::fromStdString(OndrelWords::State(state_)); }

}  // namespace wrenhold::desktop
