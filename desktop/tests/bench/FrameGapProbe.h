#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QQuickWindow;

namespace wrenhold::testing {

// Measures how long the Qt thread goes without a turn of its event loop and without a frame while
// it runs: a 1 ms timer records the longest gap between its ticks, and the window's frameSwapped the
// longest gap between two frames. Both count from Start, so the first gap (from Start to the first
// tick or frame after it) is one of them. The window draws only when something in it changed, so a
// frame gap is either a blocked thread or a window with nothing new to show. Qt thread only.
class FrameGapProbe : public QObject {
    Q_OBJECT

public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    explicit FrameGapProbe(QQuickWindow& window);

    // Forgets what was measured and starts measuring.
    void Start();
    void Stop();

    [[nodiscard]] Milliseconds LongestTickGap() const noexcept { return longestTick_; }
    // When the longest gap between ticks ended, from the start.
    [[nodiscard]] Milliseconds LongestTickGapEnd() const noexcept { return longestTickEnd_; }
    [[nodiscard]] Milliseconds LongestFrameGap() const noexcept { return longestFrame_; }
    // From the start to the first frame after it; none before that frame.
    [[nodiscard]] std::optional<Milliseconds> FirstFrameGap() const noexcept { return firstFrame_; }
    [[nodiscard]] int Frames() const noexcept { return frames_; }
    // The time since the probe started.
    [[nodiscard]] Milliseconds Now() const;

private:
    void Tick();
    void Framed();

    QQuickWindow& window_;
    QTimer ticks_;
    QElapsedTimer clock_;
    QMetaObject::Connection frameConnection_;
    Milliseconds lastTick_{};
    Milliseconds lastFrame_{};
    Milliseconds longestTick_{};
    Milliseconds longestTickEnd_{};
    Milliseconds longestFrame_{};
    std::optional<Milliseconds> firstFrame_;
    int frames_ = 0;
};

}  // namespace wrenhold::testing
