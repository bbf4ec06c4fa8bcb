#include "common/Async/WaitEnd.h"

#include <QCoro/QCoroSignal>

namespace wrenhold::desktop {

WaitEnd::~WaitEnd() = default;

void WaitEnd::End() {
    if (ended_) return;
    ended_ = true;
    emit ended();
}

core::CancelRegistration WaitEnd::EndOn(const core::CancelToken& token) {
    // The callback may run on any thread: it only posts the end to this object's thread, where a post
    // still waiting when this object goes is dropped with it.
    return token.Register([this] { QMetaObject::invokeMethod(this, [this] { End(); }, Qt::QueuedConnection); });
}

QCoro::Task<> WaitEnd::WaitAsync() {
    // QCoro resumes a signal's awaiter through a queued call, so the waiter never runs inside End.
    if (!ended_) co_await qCoro(this, &WaitEnd::ended);
}

}  // namespace wrenhold::desktop
