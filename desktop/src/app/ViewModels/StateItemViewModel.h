#pragma once

#include "common/ViewModels/ViewModelBase.h"
#include "monitor/HealthState.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wrenhold::desktop {

// The base of every row and page that shows a monitor state in colour. The forms switch the state
// classes on isOk, isWarning, isCritical and isFailed; no state and NotAvailable colour nothing.
// A change of the state is announced for the state, each of those and stateText, in that order,
// before and after it (propertyChanging, propertyChanged); their one NOTIFY signal is stateChanged.
class StateItemViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A state row comes from its view model.")
    Q_PROPERTY(bool isOk READ IsOk NOTIFY stateChanged)
    Q_PROPERTY(bool isWarning READ IsWarning NOTIFY stateChanged)
    Q_PROPERTY(bool isCritical READ IsCritical NOTIFY stateChanged)
    Q_PROPERTY(bool isFailed READ IsFailed NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ StateText NOTIFY stateChanged)

public:
    [[nodiscard]] std::optional<monitor::HealthState> State() const noexcept { return state_; }
    // Announces nothing when the state is the one held.
    void SetState(std::optional<monitor::HealthState> state);

    [[nodiscard]] bool IsOk() const noexcept { return state_ == monitor::HealthState::Ok; }
    [[nodiscard]] bool IsWarning() const noexcept { return state_ == monitor::HealthState::Warning; }
    [[nodiscard]] bool IsCritical() const noexcept { return state_ == monitor::HealthState::Critical; }
    [[nodiscard]] bool IsFailed() const noexcept { return state_ == monitor::HealthState::Failed; }
    [[nodiscard]] QString StateText() const;

signals:
    void stateChanged();

protected:
    explicit StateItemViewModel(std::optional<monitor::HealthState> state = std::nullopt, QObject* parent = nullptr);

private:
    std::optional<monitor::HealthState> state_;
};

}  // namespace wrenhold::desktop
