#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>

class QQuickWindow;

namespace wrenhold::testing {

// Measures how long the Qt thread goes without a turn of its event loop and without a frame while
// it runs: a 1 ms timer records the longest gap between its ticks, and the window's frameSwapped the
// longest gap between two frames. The window draws only when something in it changed, so a frame
// gap is either a blocked thread or a window with nothing new to show. Qt thread only.
class FrameGapProbe : public QObject {
    Q_OBJECT

public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    explicit FrameGapProbe(QQuickWindow& window);

    // Forgets what was measured and starts measuring.
    void Start();
    void Stop();
    // Forgets the longest gaps measured so far and goes on measuring from now.
    void ForgetLongest();

    [[nodiscard]] Milliseconds LongestTickGap() const noexcept { return longestTick_; }
    // When the longest gap between ticks ended, from the start.
    [[nodiscard]] Milliseconds LongestTickGapEnd() const noexcept { return longestTickEnd_; }
    [[nodiscard]] Milliseconds LongestFrameGap() const noexcept { return longestFrame_; }
    [[nodiscard]] int Frames() const noexcept { return frames_; }

private:
    void Tick();
    void Framed();
    // The time since the probe started.
    [[nodiscard]] Milliseconds Now() const;

    QQuickWindow& window_;
    QTimer ticks_;
    QElapsedTimer clock_;
    QMetaObject::Connection frameConnection_;
    Milliseconds lastTick_{};
    Milliseconds lastFrame_{};
    Milliseconds longestTick_{};
    Milliseconds longestTickEnd_{};
    Milliseconds longestFrame_{};
    int frames_ = 0;
};

}  // namespace wrenhold::testing
