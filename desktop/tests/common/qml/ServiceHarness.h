#pragma once

#include "common/ServiceControl/ServiceProcesses.h"
#include "common/ViewModels/ServiceViewModel.h"
#include "core/runtime/Runtime.h"
#include "support/TempFolder.h"

#include <QJSEngine>
#include <QObject>

#include <memory>
#include <vector>

namespace wrenhold::testing {

// Service window models for the QML tests, over a service whose state the test sets and whose
// state reads it counts. The tool is looked for beside an empty folder and on the test's PATH.
class ServiceHarness : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE wrenhold::desktop::ServiceViewModel* open(bool installed, bool running) {
        state_ = desktop::ServiceState{installed, running, running ? "running (active (running))" : "stopped (dead)"};
        reads_ = 0;
        desktop::ServiceTool tool{"collector", "ondrel", "wrenhold-ondrel", "collect", [this] { return Read(); }};
        models_.push_back(std::make_unique<desktop::ServiceViewModel>(
            std::move(tool), [] { return std::optional<std::string>(); },
            std::make_shared<desktop::ServiceProcesses>(runtime_, folder_.Path()), nullptr));
        QJSEngine::setObjectOwnership(models_.back().get(), QJSEngine::CppOwnership);
        return models_.back().get();
    }

    // How often the last model read the state.
    [[nodiscard]] Q_INVOKABLE int reads() const { return reads_; }

private:
    QCoro::Task<desktop::ServiceState> Read() {
        ++reads_;
        co_return state_;
    }

    core::Runtime runtime_;
    TempFolder folder_;
    desktop::ServiceState state_;
    int reads_ = 0;
    std::vector<std::unique_ptr<desktop::ServiceViewModel>> models_;
};

}  // namespace wrenhold::testing
