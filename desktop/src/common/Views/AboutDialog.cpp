#include "common/Views/AboutDialog.h"

#include "common/Views/ModalWindow.h"

#include <QQuickWindow>
#include <QUrl>

namespace wrenhold::desktop {
namespace {

const QUrl AboutWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/AboutWindow.qml"));

}  // namespace

QCoro::Task<> AboutDialog::ShowAsync(QQmlEngine& engine, QWindow& owner, QString applicationName, QString note) {
    const WindowPointer window = ModalWindow::Make(
        engine, AboutWindowUrl,
        {{QStringLiteral("applicationName"), applicationName}, {QStringLiteral("note"), note}});
    co_await ModalWindow::ShowAsync(*window, owner);
}

}  // namespace wrenhold::desktop
