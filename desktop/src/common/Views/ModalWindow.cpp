#include "common/Views/ModalWindow.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <stdexcept>

namespace wrenhold::desktop {
namespace {

// Layouts and positioners work out their children's sizes, and so their own implicit size, only
// when they are polished, which a window does once it is on the screen. Polishes them here, parents
// first, so that a text that wraps at its final width counts with its final height.
void PolishArrangers(QQuickItem& item) {
    if (item.inherits("QQuickLayout") || item.inherits("QQuickBasePositioner")) item.ensurePolished();
    const QList<QQuickItem*> children = item.childItems();
    for (QQuickItem* child : children) PolishArrangers(*child);
}

// Lays the window's content out before it is mapped, so that a window that takes its height from
// its content is mapped at that height: a height that changes just after mapping is one a window
// manager may refuse. A layout settles in a few rounds; the bound only guards against one that never
// settles.
void Settle(QQuickWindow& window) {
    constexpr int MostRounds = 8;
    for (int round = 0; round < MostRounds; ++round) {
        const QSize before = window.size();
        // The content takes the window's size from the window's first resize event, which comes
        // only once it is mapped.
        window.contentItem()->setSize(before);
        PolishArrangers(*window.contentItem());
        if (window.size() == before) return;
    }
}

}  // namespace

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
    Settle(window);
    window.setPosition(owner.geometry().center() - QPoint(window.width() / 2, window.height() / 2));
    // The owner may close for good while the dialog is open (a crash window over a closing main window).
    const QPointer<QWindow> ownerAlive(&owner);
    window.show();
    while (window.isVisible()) co_await qCoro(&window, &QWindow::visibleChanged);
    // The keyboard goes back to the owner, as the window manager does not always hand it back.
    if (ownerAlive && ownerAlive->isVisible()) ownerAlive->requestActivate();
}

}  // namespace wrenhold::desktop
