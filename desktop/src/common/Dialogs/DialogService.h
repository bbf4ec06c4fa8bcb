#pragma once

#include "common/Dialogs/IDialogService.h"

#include <functional>

class QQmlEngine;
class QWindow;

namespace wrenhold::desktop {

// Asks through the confirmation window (Views/ConfirmWindow.qml), shown modally over the window
// the owner function names at the moment of asking.
class DialogService final : public IDialogService {
public:
    // The window to ask over, or none (nothing is asked then).
    using OwnerFunction = std::function<QWindow*()>;

    // The engine makes the windows; it must outlive every question asked, and find the module
    // Wrenhold.Common (its static plugin imported, "qrc:/" on its import path).
    DialogService(QQmlEngine& engine, OwnerFunction owner);

    // With no owner window, answers no at once and shows nothing. Otherwise ends when the window
    // closes: true after "Yes" (Enter presses it), false after "No", Escape or the close box.
    QCoro::Task<bool> ConfirmAsync(QString question, QString detail) override;

private:
    QQmlEngine& engine_;
    OwnerFunction owner_;
};

}  // namespace wrenhold::desktop
