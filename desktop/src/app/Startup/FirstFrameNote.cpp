#include "app/Startup/FirstFrameNote.h"

#include <QMetaObject>
#include <QObject>
#include <QQuickWindow>
#include <QtGlobal>

#include <atomic>
#include <memory>

namespace wrenhold::desktop {

bool FirstFrameNote::Asked() { return !qEnvironmentVariableIsEmpty("WRENHOLD_FIRST_FRAME_NOTE"); }

void FirstFrameNote::Attach(QQuickWindow& window, std::FILE* out) {
    struct Once {
        std::atomic_flag Written;
        QMetaObject::Connection Connection;
    };
    auto once = std::make_shared<Once>();
    // frameSwapped comes from the render thread when the scene graph renders on one, so the line is
    // written there, directly, and the connection is dropped after the first frame.
    once->Connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [once, out] {
            if (once->Written.test_and_set()) return;
            QObject::disconnect(once->Connection);
            std::fputs("first frame\n", out);
            std::fflush(out);
        },
        Qt::DirectConnection);
}

}  // namespace wrenhold::desktop
