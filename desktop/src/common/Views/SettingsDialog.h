#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class QQmlEngine;
class QWindow;

namespace wrenhold::desktop {

class SettingsViewModel;

// Opens the settings window (Views/SettingsWindow.qml) over a model.
class SettingsDialog {
public:
    // Shows the window modally over the owner and ends when it closes: true after a save went
    // through, false after "Cancel" or Escape, none when it was closed by its close box. The engine
    // must find the module Wrenhold.Common; the model must outlive the window.
    static QCoro::Task<std::optional<bool>> ShowAsync(QQmlEngine& engine, QWindow& owner, SettingsViewModel& model);
};

}  // namespace wrenhold::desktop
