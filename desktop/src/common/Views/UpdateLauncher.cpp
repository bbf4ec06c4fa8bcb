#include "common/Views/UpdateLauncher.h"

#include "common/Async/DetachedTask.h"
#include "common/ViewModels/UpdateViewModel.h"
#include "common/Views/ModalWindow.h"
#include "common/Views/UpdateDialog.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <utility>

namespace wrenhold::desktop {
namespace {

QCoro::Task<> ShowAsync(core::Runtime& runtime, QPointer<QQmlEngine> engine, QPointer<QQuickWindow> owner) {
    // The client is made here, not in the slot, so that its refusal of the feed address never
    // crosses the QML engine's call.
    // The closed window is deleted from the event loop; the model it binds goes the same way, after
    // it, so that the window never sees its model gone.
    core::updates::UpdateClient client;
    QString checking = UpdateViewModel::CheckingText(client);
    const std::unique_ptr<UpdateViewModel, DeleteLater> model(
        std::make_unique<UpdateViewModel>(runtime, std::move(client), std::move(checking)).release());
    if (engine.isNull() || owner.isNull()) co_return;
    co_await UpdateDialog::ShowAsync(*engine, *owner, *model);
}

}  // namespace

UpdateLauncher::UpdateLauncher(core::Runtime& runtime, QObject* parent) : QObject(parent), runtime_(runtime) {}

void UpdateLauncher::showOver(QQuickItem* item) {
    if (item == nullptr || item->window() == nullptr) return;
    QQmlEngine* engine = qmlEngine(item);
    if (engine == nullptr) return;
    RunDetached(ShowAsync(runtime_, engine, item->window()), "opening the update window");
}

}  // namespace wrenhold::desktop
