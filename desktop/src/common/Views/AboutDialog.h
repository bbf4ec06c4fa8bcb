#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QQmlEngine;
class QWindow;

namespace wrenhold::desktop {

// Opens the about window (Views/AboutWindow.qml).
class AboutDialog {
public:
    // Shows the window for the application's name and the note modally over the owner and ends when
    // it closes. The engine must find the module Wrenhold.Common.
    static QCoro::Task<> ShowAsync(QQmlEngine& engine, QWindow& owner, QString applicationName, QString note);
};

}  // namespace wrenhold::desktop
