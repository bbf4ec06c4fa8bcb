// The service window: its model, made once and kept, and the collector service's state it reads.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ServiceControl/ServiceProcesses.h"
#include "common/ViewModels/ServiceViewModel.h"
#include "monitor/service/MonitorServiceStatus.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace wrenhold::desktop {
namespace {

constexpr const char* CollectorServiceName = "wrenhold-ondrel";

std::string StateName(monitor::service::MonitorServiceState state) {
    using monitor::service::MonitorServiceState;
    switch (state) {
        case MonitorServiceState::NotInstalled: return "notinstalled";
        case MonitorServiceState::Stopped: return "stopped";
        case MonitorServiceState::Starting: return "starting";
        case MonitorServiceState::Running: return "running";
        case MonitorServiceState::Stopping: return "stopping";
        case MonitorServiceState::Failed: return "failed";
    }
    return "unknown";
}

}  // namespace

AsyncCommand* MainViewModel::OpenServiceCommand() {
    return CommandIn(openServiceCommand_, &MainViewModel::OpenServiceAsync);
}

QCoro::Task<> MainViewModel::OpenServiceAsync() {
    if (!service_) {
        ServiceTool tool{"collector", "ondrel", CollectorServiceName, "collect",
                         [this] { return ReadServiceStateAsync(); }};
        auto project = [this]() -> std::optional<std::string> {
            if (selectedProject_ == nullptr) return std::nullopt;
            return selectedProject_->Path().toStdString();
        };
        service_ = std::make_unique<ServiceViewModel>(
            std::move(tool), std::move(project),
            std::make_shared<ServiceProcesses>(services_.Runtime(),
                                               QCoreApplication::applicationDirPath().toStdString()),
            &services_.Dialogs());
    }
    co_await services_.Windows().ShowServiceAsync(*service_);
}

QCoro::Task<ServiceState> MainViewModel::ReadServiceStateAsync() {
    const monitor::service::MonitorServiceStatus status =
        co_await services_.ServiceStatusAsync(CollectorServiceName, {});
    std::string text = StateName(status.State);
    if (!status.Detail.empty()) text += " (" + status.Detail + ")";
    co_return ServiceState{status.State != monitor::service::MonitorServiceState::NotInstalled,
                           status.State == monitor::service::MonitorServiceState::Running, std::move(text)};
}

}  // namespace wrenhold::desktop
