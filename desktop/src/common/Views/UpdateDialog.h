#pragma once

#include <QCoro/QCoroTask>

class QQmlEngine;
class QWindow;

namespace wrenhold::desktop {

class UpdateViewModel;

// Opens the update window (Views/UpdateWindow.qml) over a model and runs the model's check while
// the window is open.
class UpdateDialog {
public:
    // Shows the window modally over the owner, starts one check as it opens and ends when it closes.
    // Closing the window cancels a check still running, quietly; any other failure of the check goes
    // to the program's crash handling. The engine must find the module Wrenhold.Common; the model
    // must outlive the window.
    static QCoro::Task<> ShowAsync(QQmlEngine& engine, QWindow& owner, UpdateViewModel& model);
};

}  // namespace wrenhold::desktop
