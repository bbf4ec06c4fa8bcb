#include "common/Views/SettingsDialog.h"

#include "common/ViewModels/SettingsViewModel.h"
#include "common/Views/ModalWindow.h"

#include <QQuickWindow>
#include <QUrl>

namespace wrenhold::desktop {
namespace {

const QUrl SettingsWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/SettingsWindow.qml"));

}  // namespace

QCoro::Task<std::optional<bool>> SettingsDialog::ShowAsync(QQmlEngine& engine, QWindow& owner,
                                                           SettingsViewModel& model) {
    const WindowPointer window =
        ModalWindow::Make(engine, SettingsWindowUrl, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    co_await ModalWindow::ShowAsync(*window, owner);
    if (window->property("saved").toBool()) co_return true;
    if (window->property("cancelled").toBool()) co_return false;
    co_return std::nullopt;
}

}  // namespace wrenhold::desktop
