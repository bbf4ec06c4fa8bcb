#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class QQmlEngine;
class QWindow;

namespace wrenhold::assistant {
class AssistantService;
}  // namespace wrenhold::assistant

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

// Opens the assistant settings window (Views/AssistantSettingsWindow.qml) over a new
// AssistantSettingsViewModel, as the assistant panel does from its settings button and its set-up
// card:
//
//     const std::optional<bool> saved =
//         co_await AssistantSettingsDialog::OpenAsync(*qmlEngine(panel), *panel->window(), service, runtime);
//     chat.Refresh();  // whatever the answer
//
class AssistantSettingsDialog {
public:
    // Shows the window modally over the owner and ends when it closes: true after a save went
    // through, false after "Cancel" or Escape, none when it was closed by its close box. The
    // question before a key is forgotten is asked over the settings window. A list or test still
    // running when the window closes is cancelled. The engine must find the module Wrenhold.Common;
    // the service and the runtime outlive the window.
    static QCoro::Task<std::optional<bool>> OpenAsync(QQmlEngine& engine, QWindow& owner,
                                                      assistant::AssistantService& service, core::Runtime& runtime);
};

}  // namespace wrenhold::desktop
