#include "app/ViewModels/MonitorViewModel.h"

#include "app/Services/OndrelServices.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Async/UnobservedFailure.h"
#include "common/Commands/AsyncCommand.h"

#include <utility>

namespace wrenhold::desktop {

MonitorViewModel::MonitorViewModel(OndrelServices& services, ondrel::OndrelProject project,
                                   ondrel::OndrelMonitor monitor, CheckCallback checked, Clock clock, QObject* parent)
    : StateItemViewModel(std::nullopt, parent),
      services_(services),
      project_(std::move(project)),
      monitor_(std::move(monitor)),
      checked_(std::move(checked)),
      clock_(std::move(clock)) {
    Show();
}

MonitorViewModel::~MonitorViewModel() = default;

void MonitorViewModel::SetProject(ondrel::OndrelProject project, ondrel::OndrelMonitor monitor) {
    project_ = std::move(project);
    monitor_ = std::move(monitor);
}

void MonitorViewModel::Show() { emit shown(); }

void MonitorViewModel::ShowCheck(const ondrel::OndrelCheck& check) {
    latest_ = check;
    SetState(check.State);
}

AsyncCommand* MonitorViewModel::CheckNowCommand() {
    if (!checkNowCommand_) {
        checkNowCommand_ = std::make_unique<AsyncCommand>(
            [this] { return CheckNowAsync(); },
            [](const std::exception_ptr& failure) { ReportUnobservedFailure("Checking a monitor", failure); });
    }
    return checkNowCommand_.get();
}

AsyncCommand* MonitorViewModel::ReadHistoryCommand() {
    if (!readHistoryCommand_) {
        readHistoryCommand_ = std::make_unique<AsyncCommand>(
            [this] { return ReadHistoryAsync(); },
            [](const std::exception_ptr& failure) { ReportUnobservedFailure("Reading a monitor's history", failure); },
            [this] { return project_.Store.has_value(); });
    }
    return readHistoryCommand_.get();
}

QCoro::Task<> MonitorViewModel::CheckNowAsync() {
    core::Runtime& runtime = services_.Runtime();
    const ondrel::OndrelCheck check =
        co_await RunOnRuntimeAsync(*this, runtime, services_.ProbeFor(project_)(monitor_, {}), {});
    ShowCheck(check);
    if (checked_) checked_(check);
}

QCoro::Task<> MonitorViewModel::ReadHistoryAsync() { co_return; }

}  // namespace wrenhold::desktop
