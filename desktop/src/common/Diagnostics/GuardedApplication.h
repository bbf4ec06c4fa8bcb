#pragma once

#include <QGuiApplication>

namespace wrenhold::desktop {

// The desktop program's application object: a failure that escapes an event handler (a slot, a
// timer, an input or paint handler) stops at the event dispatch and goes to
// CrashHandler::OnScreenError, instead of unwinding through Qt's event loop, which cannot take it.
class GuardedApplication : public QGuiApplication {
    Q_OBJECT

public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace wrenhold::desktop
