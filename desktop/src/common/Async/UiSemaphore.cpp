#include "common/Async/UiSemaphore.h"

#include "core/runtime/OperationCanceledException.h"

#include <QCoro/QCoroSignal>
#include <QMetaObject>
#include <QObject>

#include <list>
#include <stdexcept>
#include <utility>

namespace wrenhold::desktop {

namespace {

// One coroutine's place in the queue. Decided tells it once whether it was given a slot (true) or
// left the queue because its token was cancelled (false); the signal reaches the coroutine through
// a queued connection, so it resumes from the event loop.
class Ticket : public QObject {
    Q_OBJECT

signals:
    void decided(bool granted);
};

}  // namespace

// Free slots exist only while nobody waits: a slot given back goes straight to the oldest waiter.
struct UiSemaphore::State {
    explicit State(std::size_t count) : Free(count) {}

    void Release() {
        if (Closed) {
            return;
        }
        if (Waiting.empty()) {
            ++Free;
            return;
        }
        Ticket* oldest = Waiting.front();
        Waiting.pop_front();
        emit oldest->decided(true);
    }

    // Ends a wait that has not been given a slot yet.
    void Withdraw(Ticket* ticket) {
        if (Closed) {
            return;
        }
        for (auto place = Waiting.begin(); place != Waiting.end(); ++place) {
            if (*place == ticket) {
                Waiting.erase(place);
                emit ticket->decided(false);
                return;
            }
        }
    }

    std::size_t Free;
    // The semaphore is gone: no waiter is resumed any more.
    bool Closed = false;
    std::list<Ticket*> Waiting;  // the oldest first
};

UiSemaphore::Permit& UiSemaphore::Permit::operator=(Permit&& other) noexcept {
    if (this != &other) {
        const Permit released = std::move(*this);  // gives the slot held so far back
        state_ = std::move(other.state_);
    }
    return *this;
}

UiSemaphore::Permit::~Permit() {
    if (state_) {
        state_->Release();
    }
}

UiSemaphore::UiSemaphore(std::size_t count) {
    if (count == 0) {
        throw std::invalid_argument("A UiSemaphore needs at least one slot.");
    }
    state_ = std::make_shared<State>(count);
}

UiSemaphore::~UiSemaphore() {
    state_->Closed = true;
}

QCoro::Task<UiSemaphore::Permit> UiSemaphore::AcquireAsync(core::CancelToken token) {
    token.ThrowIfCancellationRequested();
    // Kept by the frame, so that the queue outlives a semaphore destroyed while this waits.
    const std::shared_ptr<State> state = state_;
    if (state->Free > 0) {
        --state->Free;
        co_return Permit(state);
    }
    Ticket ticket;
    state->Waiting.push_back(&ticket);
    bool granted = false;
    {
        // The callback may run on any thread: it only posts the withdrawal to the Qt thread. Ending
        // the registration waits for a callback that is running, so the ticket outlives it.
        const core::CancelRegistration registration = token.Register([&ticket, state] {
            QMetaObject::invokeMethod(
                &ticket, [&ticket, state] { state->Withdraw(&ticket); }, Qt::QueuedConnection);
        });
        granted = co_await qCoro(&ticket, &Ticket::decided);
    }
    if (!granted) {
        throw core::OperationCanceledException(token);
    }
    co_return Permit(state);
}

}  // namespace wrenhold::desktop

#include "UiSemaphore.moc"
