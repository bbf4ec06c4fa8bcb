#include "common/Views/ModalWindow.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <stdexcept>

namespace wrenhold::desktop {

void DeleteLater::operator()(QObject* object) const {
    object->deleteLater();
}

WindowPointer ModalWindow::Make(QQmlEngine& engine, const QUrl& file, const QVariantMap& properties) {
    QQmlComponent component(&engine, file);
    std::unique_ptr<QObject, DeleteLater> made(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (window == nullptr) {
        throw std::logic_error("The window " + file.toString().toStdString() +
                               " could not be made: " + component.errorString().toStdString());
    }
    (void)made.release();
    return WindowPointer(window);
}

QCoro::Task<> ModalWindow::ShowAsync(QQuickWindow& window, QWindow& owner) {
    window.setTransientParent(&owner);
    window.setModality(Qt::WindowModal);
    window.setPosition(owner.geometry().center() - QPoint(window.width() / 2, window.height() / 2));
    window.show();
    while (window.isVisible()) co_await qCoro(&window, &QWindow::visibleChanged);
}

}  // namespace wrenhold::desktop
