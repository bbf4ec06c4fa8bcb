#pragma once

#include "app/ViewModels/StateItemViewModel.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProject.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace wrenhold::desktop {

class AsyncCommand;
class OndrelServices;

// The page of one monitor, shown on the right of the main window while the monitor is selected: its
// state, the latest check and "Check now". Made once per project file and monitor by the main
// window's model, which hands it the checks its own commands make and a re-read project.
class MonitorViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A monitor page comes from the main window's model.")
    Q_PROPERTY(QString name READ Name NOTIFY shown)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* checkNowCommand READ CheckNowCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* readHistoryCommand READ ReadHistoryCommand CONSTANT)

public:
    using Time = std::chrono::system_clock::time_point;
    // Called with every check this page makes.
    using CheckCallback = std::function<void(const ondrel::OndrelCheck&)>;
    // The current UTC time.
    using Clock = std::function<Time()>;

    // Reads nothing from the history store; runs Show. Without a clock the page takes the system's.
    MonitorViewModel(OndrelServices& services, ondrel::OndrelProject project, ondrel::OndrelMonitor monitor,
                     CheckCallback checked, Clock clock = {}, QObject* parent = nullptr);
    ~MonitorViewModel() override;

    [[nodiscard]] const ondrel::OndrelProject& Project() const noexcept { return project_; }
    [[nodiscard]] const ondrel::OndrelMonitor& Monitor() const noexcept { return monitor_; }
    // Takes a re-read project and its monitor, both together; the caller runs Show after.
    void SetProject(ondrel::OndrelProject project, ondrel::OndrelMonitor monitor);

    // Re-derives everything that comes from the project and the monitor.
    void Show();
    // Shows a check made here or elsewhere on this computer.
    void ShowCheck(const ondrel::OndrelCheck& check);

    [[nodiscard]] QString Name() const { return QString::fromStdString(monitor_.Name); }
    // The check shown last, if any.
    [[nodiscard]] const std::optional<ondrel::OndrelCheck>& Latest() const noexcept { return latest_; }

    [[nodiscard]] AsyncCommand* CheckNowCommand();
    [[nodiscard]] AsyncCommand* ReadHistoryCommand();

    QCoro::Task<> CheckNowAsync();
    QCoro::Task<> ReadHistoryAsync();

signals:
    void shown();

private:
    OndrelServices& services_;
    ondrel::OndrelProject project_;
    ondrel::OndrelMonitor monitor_;
    CheckCallback checked_;
    Clock clock_;
    std::optional<ondrel::OndrelCheck> latest_;
    std::unique_ptr<AsyncCommand> checkNowCommand_;
    std::unique_ptr<AsyncCommand> readHistoryCommand_;
};

}  // namespace wrenhold::desktop
