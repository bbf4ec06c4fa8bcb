#pragma once

#include "app/Services/OndrelServices.h"
#include "app/Services/ServicesTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "engine/project/OndrelProject.h"

#include <QQuickWindow>

#include <chrono>
#include <memory>

class QQmlEngine;

namespace wrenhold::testing {

// Monitor pages over a history store that answers from a script at once, each shown alone in a
// window of its own, as the main window shows a page: for the screenshot tool and the page
// benchmark. The project "Shop" has a URL monitor, a host and a heartbeat; the store holds, for each,
// the checks of the last day, its availability, and for the host its reports (the newest one full:
// drives, services, processes and event-log lines). Since the data comes through the store, every
// section of the page shows what it would show over a real one. Qt thread only.
class ScriptedPages {
public:
    enum class Kind { Url, Host, Heartbeat };

    // `checks` stored checks of each monitor over the last day, and `reports` host reports; the
    // window is made through the engine, whose import paths must find the program's QML modules.
    ScriptedPages(QQmlEngine& engine, int checks, int reports);
    ScriptedPages(const ScriptedPages&) = delete;
    ScriptedPages& operator=(const ScriptedPages&) = delete;
    ~ScriptedPages();

    // A new page of that monitor, with nothing read yet.
    [[nodiscard]] std::unique_ptr<desktop::MonitorViewModel> NewPage(Kind kind);
    // Shows the page in the window (none: an empty window) and, as the main window's model does when
    // a monitor is selected, starts its history read.
    void Open(desktop::MonitorViewModel* page);
    // Processes events until the page's reads have ended; fails with a sentence when they do not.
    static void WaitUntilRead(desktop::MonitorViewModel& page);

    [[nodiscard]] QQuickWindow& Window() const noexcept { return *window_; }

private:
    void Script(const ondrel::OndrelMonitor& monitor, int checks);
    void ScriptReports(const ondrel::OndrelMonitor& monitor, int reports);

    desktop::testing::ServicesFakes<desktop::testing::NoDialogs, desktop::testing::ScriptedWindows> fakes_;
    std::chrono::system_clock::time_point now_;
    ondrel::OndrelProject project_;
    desktop::OndrelServices services_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace wrenhold::testing
