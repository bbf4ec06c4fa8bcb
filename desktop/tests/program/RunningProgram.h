#pragma once

#include "qtsupport/OffscreenEnvironment.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace wrenhold::desktop {
class App;
class GuardedApplication;
class MainViewModel;
class OndrelServices;
}  // namespace wrenhold::desktop

namespace wrenhold::testing {

// The desktop program as a user starts it, inside the process and without a screen: the application
// as the program builds it, then (on Start) the composition root and the main window, shown. Make the
// ProgramEnvironment first, so that the program finds its files there. One per process; Qt thread.
class RunningProgram {
public:
    RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    // Builds the program's services and its main window over the per-user folders as they are now,
    // shows the window and waits until it is on show. The model's start-up work runs from here on,
    // while the caller processes events.
    void Start();

    [[nodiscard]] QQuickWindow& Window() const;
    [[nodiscard]] desktop::MainViewModel& Model() const;
    [[nodiscard]] QQmlApplicationEngine& Engine() const;
    [[nodiscard]] desktop::OndrelServices& Services() const;

    // The items of that object name under the item (every one, in the order of the item tree),
    // visible or not.
    [[nodiscard]] static QList<QQuickItem*> Items(QQuickItem& under, const QString& objectName);
    // The window's one item of that name; fails with a sentence naming it when there is none or
    // more than one.
    [[nodiscard]] QQuickItem& Item(const QString& objectName) const;
    // Clicks the item in its centre with the left button, as a user does.
    void Click(QQuickItem& item) const;

    // Processes the Qt thread's events until the condition holds; fails with a sentence naming
    // `what` when it does not within the time.
    static void WaitFor(const std::function<bool()>& condition, const char* what,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    OffscreenEnvironment offscreen_;
    int argc_ = 1;
    char name_[16] = "wrenhold-ondrel";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<desktop::GuardedApplication> application_;
    std::unique_ptr<desktop::App> app_;
};

}  // namespace wrenhold::testing
