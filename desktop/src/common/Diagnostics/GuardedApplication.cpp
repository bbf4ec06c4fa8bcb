#include "common/Diagnostics/GuardedApplication.h"

#include "common/Diagnostics/CrashHandler.h"

#include <exception>

namespace wrenhold::desktop {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        CrashHandler::OnScreenError(std::current_exception());
        return false;
    }
}

}  // namespace wrenhold::desktop
