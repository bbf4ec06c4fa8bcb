#include "qtsupport/OffscreenEnvironment.h"

#include <QFile>

#include <stdexcept>

namespace wrenhold::testing {

OffscreenEnvironment::OffscreenEnvironment() {
    if (!runtimeFolder_.isValid()) {
        throw std::runtime_error("Could not make a private runtime folder for the Qt tests.");
    }
    QFile::setPermissions(runtimeFolder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder_.path()));
}

}  // namespace wrenhold::testing
