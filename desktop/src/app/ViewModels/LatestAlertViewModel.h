#pragma once

#include "app/ViewModels/StateItemViewModel.h"
#include "monitor/alerts/AlertState.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

// The generated meta-object code needs the whole command type for the property.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")

namespace wrenhold::desktop {

class AsyncCommand;

// One alert of the last 24 hours on the overview. A resolved alert shows in the ok colour whatever
// state it fired with; opening it opens its monitor's page.
class LatestAlertViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An alert line comes from the overview.")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString message READ Message CONSTANT)
    Q_PROPERTY(QString when READ When CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* openCommand READ OpenCommand CONSTANT)

public:
    // Opens the page of the monitor of that name.
    using OpenAction = std::function<void(const QString& monitorName)>;

    LatestAlertViewModel(monitor::alerts::AlertState alert, std::chrono::system_clock::time_point now,
                         OpenAction open, QObject* parent = nullptr);
    ~LatestAlertViewModel() override;

    [[nodiscard]] const monitor::alerts::AlertState& Alert() const noexcept { return alert_; }
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Message() const { return QString::fromStdString(alert_.Message); }
    [[nodiscard]] QString When() const { return when_; }
    // Made on first use.
    [[nodiscard]] AsyncCommand* OpenCommand();

private:
    monitor::alerts::AlertState alert_;
    QString when_;
    OpenAction open_;
    std::unique_ptr<AsyncCommand> openCommand_;
};

}  // namespace wrenhold::desktop
