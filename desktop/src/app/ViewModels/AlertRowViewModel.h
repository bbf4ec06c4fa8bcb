#pragma once

#include "app/ViewModels/StateItemViewModel.h"
#include "monitor/alerts/AlertState.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace wrenhold::desktop {

// One open alert of the selected project in the main window: which monitor and rule, what it says
// and how long ago it fired and changed (against the time the row was made).
class AlertRowViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An alert row comes from the main window's model.")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString message READ Message CONSTANT)
    Q_PROPERTY(QString when READ When CONSTANT)

public:
    AlertRowViewModel(monitor::alerts::AlertState alert, std::chrono::system_clock::time_point now,
                      QObject* parent = nullptr);

    [[nodiscard]] const monitor::alerts::AlertState& Alert() const noexcept { return alert_; }
    [[nodiscard]] QString Title() const { return TitleOf(alert_); }
    [[nodiscard]] QString Message() const { return QString::fromStdString(alert_.Message); }
    [[nodiscard]] QString When() const { return when_; }

    // The monitor's name, ": " and the rule's title, as every alert line is headed.
    [[nodiscard]] static QString TitleOf(const monitor::alerts::AlertState& alert);

private:
    monitor::alerts::AlertState alert_;
    QString when_;
};

}  // namespace wrenhold::desktop
