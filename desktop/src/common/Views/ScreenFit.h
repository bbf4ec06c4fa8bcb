#pragma once

#include <QRect>
#include <QSize>

class QWindow;

namespace wrenhold::desktop {

// Where a main window first opens: as large as it asks, but within the screen's available area less
// the room a window manager's frame takes (never below the window's minimum), and centred in that
// area, so that its menu and status bars are on the screen.
class ScreenFit {
public:
    // Room left for a title bar and borders, on each axis.
    static constexpr int FrameRoom = 40;

    [[nodiscard]] static QRect FirstGeometry(QSize wanted, QSize minimum, const QRect& available);

    // Gives the window its first geometry on its screen; a window without a screen stays as it is.
    static void Place(QWindow& window);
};

}  // namespace wrenhold::desktop
