#include "app/Views/MainWindowActions.h"

#include "app/ViewModels/MainViewModel.h"
#include "common/Async/DetachedTask.h"
#include "common/ViewModels/SettingsViewModel.h"
#include "common/Views/AboutDialog.h"
#include "common/Views/ModalWindow.h"
#include "common/Views/SettingsDialog.h"
#include "core/paths/WrenholdLinks.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

namespace wrenhold::desktop {
namespace {

const QString ApplicationName = QStringLiteral("Wrenhold Ondrel");

const QString AboutNote = QStringLiteral(
    "Wrenhold checks each monitor from this computer, as you, and reads the history store as its project says: "
    "your account on this computer, your Wrenhold account for Entra, or a SQL login whose password is kept only in "
    "the system's secure store, and only if you ask. Monitor passwords and alert channel secrets are kept there too, "
    "never in a project file. The installed collector service watches around the clock.");

QCoro::Task<> ShowSettingsAsync(QQmlEngine& engine, QQuickWindow& owner, std::unique_ptr<SettingsViewModel> made) {
    // The closed window is deleted from the event loop, after this frame ends; the model it binds
    // goes the same way, after it, so that the window never sees its model gone.
    const std::unique_ptr<SettingsViewModel, DeleteLater> settings(made.release());
    static_cast<void>(co_await SettingsDialog::ShowAsync(engine, owner, *settings));
}

}  // namespace

void MainWindowActions::showSettings(QQuickWindow* owner, MainViewModel* model) const {
    QQmlEngine* engine = qmlEngine(this);
    if (owner == nullptr || model == nullptr || engine == nullptr) return;
    RunDetached(ShowSettingsAsync(*engine, *owner, model->CreateSettings()), "showing the settings");
}

void MainWindowActions::showAbout(QQuickWindow* owner) const {
    QQmlEngine* engine = qmlEngine(this);
    if (owner == nullptr || engine == nullptr) return;
    RunDetached(AboutDialog::ShowAsync(*engine, *owner, ApplicationName, AboutNote), "showing the about window");
}

void MainWindowActions::showHelp() const {
    // The launcher's answer is not looked at: a system without a browser simply shows nothing.
    static_cast<void>(QDesktopServices::openUrl(QUrl(QString::fromStdString(core::WrenholdLinks::Help("ondrel")))));
}

void MainWindowActions::refresh(MainViewModel* model) const {
    if (model == nullptr || model->IsBusy()) return;
    RunDetached(model->RefreshCoreAsync(false), "reading the selected project again");
}

}  // namespace wrenhold::desktop
