#include "common/Views/ScreenFit.h"

#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace wrenhold::desktop {

QRect ScreenFit::FirstGeometry(QSize wanted, QSize minimum, const QRect& available) {
    const QSize room = available.size() - QSize(FrameRoom, FrameRoom);
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), room.width())),
                     std::max(minimum.height(), std::min(wanted.height(), room.height())));
    QRect placed(QPoint(), size);
    placed.moveCenter(available.center());
    // A window larger than the area keeps its top left corner, with the menu, on the screen.
    placed.moveTopLeft(QPoint(std::max(placed.left(), available.left()), std::max(placed.top(), available.top())));
    return placed;
}

void ScreenFit::Place(QWindow& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    window.setGeometry(FirstGeometry(window.size(), window.minimumSize(), screen->availableGeometry()));
}

}  // namespace wrenhold::desktop
