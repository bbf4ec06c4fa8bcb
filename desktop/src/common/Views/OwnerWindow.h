#pragma once

class QWindow;

namespace wrenhold::desktop {

// The window a dialog opens over: the application's last top-level window that is visible, in
// the order the windows were made, else the main window (which may be none). Asked each time a
// dialog is about to open, so that a dialog opened from a dialog sits over that dialog.
[[nodiscard]] QWindow* OwnerWindow(QWindow* mainWindow);

}  // namespace wrenhold::desktop
