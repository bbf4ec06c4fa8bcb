#include "app/ViewModels/StateItemViewModel.h"

#include "app/Views/OndrelWords.h"

#include <array>

namespace wrenhold::desktop {
namespace {

// The properties a change of the state changes, in the order they are announced.
const std::array<QString, 6>& StateProperties() {
    static const std::array<QString, 6> names{QStringLiteral("state"),      QStringLiteral("isOk"),
                                              QStringLiteral("isWarning"),  QStringLiteral("isCritical"),
                                              QStringLiteral("isFailed"),   QStringLiteral("stateText")};
    return names;
}

}  // namespace

StateItemViewModel::StateItemViewModel(std::optional<monitor::HealthState> state, QObject* parent)
    : ViewModelBase(parent), state_(state) {}

void StateItemViewModel::SetState(std::optional<monitor::HealthState> state) {
    if (state == state_) return;
    for (const QString& name : StateProperties()) emit propertyChanging(name);
    state_ = state;
    emit stateChanged();
    for (const QString& name : StateProperties()) emit propertyChanged(name);
}

QString StateItemViewModel::StateText() const { return QString::fromStdString(OndrelWords::State(state_)); }

}  // namespace wrenhold::desktop
