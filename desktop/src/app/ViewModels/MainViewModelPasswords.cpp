// The main window's password commands: the open monitor page's password, through the page, and the
// remembered SQL login password of the selected project's history store.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/OndrelServices.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Commands/AsyncCommand.h"
#include "engine/project/OndrelProject.h"
#include "monitor/SqlPasswords.h"

#include <string>

namespace wrenhold::desktop {

QCoro::Task<> MainViewModel::SaveMonitorPasswordAsync() {
    co_await RunPagePasswordAsync(&MonitorViewModel::SavePasswordCommand,
                                  " has no user to sign in as, so it needs no password. Give it one in the project "
                                  "file first.");
}

QCoro::Task<> MainViewModel::ForgetMonitorPasswordAsync() {
    co_await RunPagePasswordAsync(&MonitorViewModel::ForgetPasswordCommand,
                                  " has no user to sign in as, so it has no password.");
}

QCoro::Task<> MainViewModel::RunPagePasswordAsync(AsyncCommand* (MonitorViewModel::*command)(), const char* noUser) {
    MonitorViewModel* const page = current_;
    if (page == nullptr) co_return;
    const ondrel::OndrelMonitor& monitor = page->Monitor();
    if (!monitor.User.has_value()) {
        SetMessage(QString::fromStdString(monitor.Name) + QString::fromUtf8(noUser));
        co_return;
    }
    // The page asks for the password or the key and keeps it; its own error line shows its failures.
    AsyncCommand* const run = (page->*command)();
    co_await run->ExecuteAsync();
}

void MainViewModel::ForgetStorePassword() {
    const ProjectItemViewModel* entry = selectedProject_;
    if (entry == nullptr) return;
    const std::optional<ondrel::OndrelProject>& project = entry->Project();
    const sql::SqlTarget* target = project && project->Store ? &project->Store->Target : nullptr;
    if (target != nullptr && target->SignIn == sql::SqlSignIn::SqlLogin && target->UserName &&
        !target->UserName->empty()) {
        static_cast<void>(services_.SqlPasswords().Forget(target->Server, *target->UserName));
        SetMessage(QString::fromStdString("Wrenhold no longer has the password for " + *target->UserName + " on " +
                                          target->Server + ". It asks next time."));
        return;
    }
    SetMessage(entry->Name() + QStringLiteral(" has no history store with a SQL login."));
}

QCoro::Task<> MainViewModel::ForgetStorePasswordNowAsync() {
    ForgetStorePassword();
    co_return;
}

}  // namespace wrenhold::desktop
