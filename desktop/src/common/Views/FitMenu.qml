import QtQuick
import QtQuick.Controls

// A menu as wide as its widest entry (at least the style's width), so that an entry's text and the
// gesture beside it never overlap.
Menu {
    id: root

    width: {
        let widest = implicitBackgroundWidth + leftInset + rightInset
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }
}
