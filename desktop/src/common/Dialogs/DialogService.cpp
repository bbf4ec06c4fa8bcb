#include "common/Dialogs/DialogService.h"

#include "common/Views/ModalWindow.h"

#include <QQuickWindow>

#include <utility>

namespace wrenhold::desktop {
namespace {

const QUrl ConfirmWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/ConfirmWindow.qml"));

}  // namespace

DialogService::DialogService(QQmlEngine& engine, OwnerFunction owner) : engine_(engine), owner_(std::move(owner)) {}

QCoro::Task<bool> DialogService::ConfirmAsync(QString question, QString detail) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return false;

    const WindowPointer window = ModalWindow::Make(
        engine_, ConfirmWindowUrl, {{QStringLiteral("question"), question}, {QStringLiteral("detail"), detail}});
    co_await ModalWindow::ShowAsync(*window, *owner);
    co_return window->property("answer").toBool();
}

}  // namespace wrenhold::desktop
