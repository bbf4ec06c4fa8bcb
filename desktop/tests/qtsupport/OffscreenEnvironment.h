#pragma once

#include <QTemporaryDir>

namespace wrenhold::testing {

// Prepares the process for a Qt application without a screen: the offscreen platform, and a private
// runtime folder (mode 0700, removed with this object) so that Qt neither complains of a missing one
// nor shares the user's. Make it before the application and keep it until the application is gone.
class OffscreenEnvironment {
public:
    OffscreenEnvironment();

private:
    QTemporaryDir runtimeFolder_;
};

}  // namespace wrenhold::testing
