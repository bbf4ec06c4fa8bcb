#pragma once

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace wrenhold::desktop {

class GuardedApplication;
class MainViewModel;
class OndrelServices;

// The desktop program's composition root: builds every long-lived service once, in a fixed order,
// then the main window's model and the main window, and posts the model's start-up work to the UI
// thread. Nothing else in the program makes these objects; the others receive them, directly or
// through the services hub.
//
// Everything made here lives as long as the App: nothing is disposed or saved at exit (the stores
// write only when they change). The App goes after the event loop has returned, and takes its
// objects down in the reverse order of their making: the windows first, the runtime last. UI thread
// only.
class App {
public:
    // The application outlives the App.
    explicit App(GuardedApplication& application);
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // Builds the object graph and the main window, which it leaves hidden: the caller shows it. Call
    // once, on the UI thread, after the application is made and before the event loop runs. A failure
    // to build (a settings or list file that is there but cannot be read, a main window that cannot
    // be made) reaches the caller, and nothing is shown.
    void OnFrameworkInitializationCompleted();

    // None before OnFrameworkInitializationCompleted has built them.
    [[nodiscard]] QQuickWindow* MainWindow() const;
    [[nodiscard]] MainViewModel* Model() const;
    [[nodiscard]] QQmlApplicationEngine* Engine() const;
    // The services hub through which the view models reach the monitoring core and the dialogs.
    [[nodiscard]] OndrelServices* Services() const;

private:
    struct Root;

    GuardedApplication& application_;
    std::unique_ptr<Root> root_;
};

}  // namespace wrenhold::desktop
