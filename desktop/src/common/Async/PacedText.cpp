#include "common/Async/PacedText.h"

#include <QMetaObject>

#include <mutex>
#include <utility>

namespace wrenhold::desktop {

// What the writers share with the Qt thread. The target is cleared under the lock when the PacedText
// goes, so a piece is either posted before its destruction removes the posted events, or not at all.
struct PacedText::Inbox {
    std::mutex Mutex;
    std::string Gathered;
    // A hand-over is on its way: later pieces join it instead of posting again.
    bool Posted = false;
    PacedText* Target = nullptr;

    void Add(std::string_view piece) {
        const std::lock_guard lock(Mutex);
        if (Target == nullptr) return;
        Gathered += piece;
        if (Posted) return;
        Posted = true;
        QMetaObject::invokeMethod(Target, [target = Target] { target->Arrived(); }, Qt::QueuedConnection);
    }

    std::string Take() {
        const std::lock_guard lock(Mutex);
        Posted = false;
        return std::exchange(Gathered, {});
    }
};

PacedText::PacedText(Receiver receiver, std::chrono::milliseconds frame, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)), frame_(frame), inbox_(std::make_shared<Inbox>()) {
    inbox_->Target = this;
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PacedText::Flush);
}

PacedText::~PacedText() {
    const std::lock_guard lock(inbox_->Mutex);
    inbox_->Target = nullptr;
}

PacedText::Writer PacedText::MakeWriter() const {
    return [inbox = inbox_](std::string_view piece) { inbox->Add(piece); };
}

void PacedText::Arrived() {
    if (timer_.isActive()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!handedOver_ || now - *handedOver_ >= frame_) {
        Flush();
        return;
    }
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(frame_ - (now - *handedOver_)));
}

void PacedText::Flush() {
    timer_.stop();
    std::string gathered = inbox_->Take();
    if (gathered.empty()) return;
    handedOver_ = std::chrono::steady_clock::now();
    receiver_(std::move(gathered));
}

void PacedText::Discard() {
    timer_.stop();
    static_cast<void>(inbox_->Take());
}

}  // namespace wrenhold::desktop
