#include "bench/FrameGapProbe.h"

#include <QQuickWindow>

#include <algorithm>

namespace wrenhold::testing {

FrameGapProbe::FrameGapProbe(QQuickWindow& window) : window_(window) {
    ticks_.setInterval(1);
    ticks_.setTimerType(Qt::PreciseTimer);
    connect(&ticks_, &QTimer::timeout, this, &FrameGapProbe::Tick);
}

void FrameGapProbe::Start() {
    longestTick_ = longestTickEnd_ = longestFrame_ = Milliseconds::zero();
    firstFrame_.reset();
    frames_ = 0;
    clock_.start();
    lastTick_ = lastFrame_ = Now();
    frameConnection_ = connect(&window_, &QQuickWindow::frameSwapped, this, &FrameGapProbe::Framed);
    ticks_.start();
}

void FrameGapProbe::Stop() {
    ticks_.stop();
    disconnect(frameConnection_);
}

void FrameGapProbe::Tick() {
    const Milliseconds now = Now();
    if (now - lastTick_ > longestTick_) {
        longestTick_ = now - lastTick_;
        longestTickEnd_ = now;
    }
    lastTick_ = now;
}

void FrameGapProbe::Framed() {
    const Milliseconds now = Now();
    if (!firstFrame_) firstFrame_ = now;
    longestFrame_ = std::max(longestFrame_, now - lastFrame_);
    lastFrame_ = now;
    ++frames_;
}

FrameGapProbe::Milliseconds FrameGapProbe::Now() const {
    return std::chrono::duration_cast<Milliseconds>(std::chrono::nanoseconds(clock_.nsecsElapsed()));
}

}  // namespace wrenhold::testing
