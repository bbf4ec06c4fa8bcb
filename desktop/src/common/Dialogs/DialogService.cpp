#include "common/Dialogs/DialogService.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>
#include <utility>

namespace wrenhold::desktop {
namespace {

const QUrl ConfirmWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/ConfirmWindow.qml"));

// The window is deleted from the event loop: its end is observed inside its own signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

DialogService::DialogService(QQmlEngine& engine, OwnerFunction owner) : engine_(engine), owner_(std::move(owner)) {}

QCoro::Task<bool> DialogService::ConfirmAsync(QString question, QString detail) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return false;

    QQmlComponent component(&engine_, ConfirmWindowUrl);
    const std::unique_ptr<QObject, DeleteLater> made(
        component.createWithInitialProperties({{QStringLiteral("question"), question},
                                               {QStringLiteral("detail"), detail}}));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (window == nullptr) {
        throw std::logic_error("The confirmation window could not be made: " + component.errorString().toStdString());
    }
    window->setTransientParent(owner);
    window->setModality(Qt::WindowModal);
    window->setPosition(owner->geometry().center() - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    while (window->isVisible()) co_await qCoro(window, &QWindow::visibleChanged);
    co_return window->property("answer").toBool();
}

}  // namespace wrenhold::desktop
