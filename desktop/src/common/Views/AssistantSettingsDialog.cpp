#include "common/Views/AssistantSettingsDialog.h"

#include "common/Dialogs/DialogService.h"
#include "common/ViewModels/AssistantSettingsViewModel.h"
#include "common/Views/ModalWindow.h"

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

namespace wrenhold::desktop {
namespace {

const QUrl AssistantSettingsWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/AssistantSettingsWindow.qml"));

}  // namespace

QCoro::Task<std::optional<bool>> AssistantSettingsDialog::OpenAsync(QQmlEngine& engine, QWindow& owner,
                                                                    assistant::AssistantService& service,
                                                                    core::Runtime& runtime) {
    // The window is made over the model, and the model's questions are asked over the window.
    QPointer<QQuickWindow> shown;
    DialogService dialogs(engine, [&shown]() -> QWindow* { return shown.data(); });
    // Deleted from the event loop after the window, whose bindings read it until it goes.
    const std::unique_ptr<AssistantSettingsViewModel, DeleteLater> model(
        std::make_unique<AssistantSettingsViewModel>(service, runtime, dialogs).release());
    const WindowPointer window = ModalWindow::Make(engine, AssistantSettingsWindowUrl,
                                                   {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
    shown = window.get();
    co_await ModalWindow::ShowAsync(*window, owner);
    if (window->property("saved").toBool()) co_return true;
    if (window->property("cancelled").toBool()) co_return false;
    co_return std::nullopt;
}

}  // namespace wrenhold::desktop
