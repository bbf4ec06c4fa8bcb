#include "common/Views/UpdateDialog.h"

#include "common/Async/DetachedTask.h"
#include "common/ViewModels/UpdateViewModel.h"
#include "common/Views/ModalWindow.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include <QQuickWindow>
#include <QUrl>

namespace wrenhold::desktop {
namespace {

const QUrl UpdateWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/UpdateWindow.qml"));

// The check of an open window: its end by the window's closing is no failure.
QCoro::Task<> CheckQuietlyAsync(UpdateViewModel& model, core::CancelToken token) {
    try {
        co_await model.CheckAsync(std::move(token));
    } catch (const core::OperationCanceledException&) {
    }
}

}  // namespace

QCoro::Task<> UpdateDialog::ShowAsync(QQmlEngine& engine, QWindow& owner, UpdateViewModel& model) {
    const WindowPointer window =
        ModalWindow::Make(engine, UpdateWindowUrl, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    core::CancelSource closing;
    RunDetached(CheckQuietlyAsync(model, closing.Token()), "checking for updates");
    co_await ModalWindow::ShowAsync(*window, owner);
    closing.Cancel();
}

}  // namespace wrenhold::desktop
