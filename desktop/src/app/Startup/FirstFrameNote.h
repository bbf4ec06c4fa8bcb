#pragma once

#include <cstdio>

class QQuickWindow;

namespace wrenhold::desktop {

// How a start-up benchmark that launches the program learns when the program first has something on
// screen: with WRENHOLD_FIRST_FRAME_NOTE set in its environment, the program writes one line, "first
// frame", to its standard output once its main window has shown its first frame. Without it the
// program attaches nothing.
class FirstFrameNote {
public:
    // Whether the environment asks for the note.
    [[nodiscard]] static bool Asked();

    // Writes the line to `out` when the window next swaps a frame, once.
    static void Attach(QQuickWindow& window, std::FILE* out);
};

}  // namespace wrenhold::desktop
