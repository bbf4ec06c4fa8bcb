#pragma once

#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace wrenhold::desktop {

// The end of a wait on the Qt thread that any of several things may bring (a run that ends, an
// object that goes, a token that is cancelled): the first End ends it, later ones do nothing.
//
//     WaitEnd end;
//     connect(&command, &QObject::destroyed, &end, &WaitEnd::End);
//     const core::CancelRegistration registration = end.EndOn(token);
//     co_await end.WaitAsync();
//
// The waiting coroutine resumes from the event loop, never inside the code that called End (which
// may be the destructor of an object that is going away). Lives on the waiting coroutine's frame;
// Qt thread only, but for the cancellation of EndOn's token.
class WaitEnd : public QObject {
    Q_OBJECT

public:
    WaitEnd() = default;
    WaitEnd(const WaitEnd&) = delete;
    WaitEnd& operator=(const WaitEnd&) = delete;
    ~WaitEnd() override;

    [[nodiscard]] bool HasEnded() const noexcept { return ended_; }
    void End();
    // Ends the wait when the token is cancelled, on whatever thread cancels it. The registration must
    // go before this object does: declare it after this object.
    [[nodiscard]] core::CancelRegistration EndOn(const core::CancelToken& token);
    // Ends at once when the wait has ended already; else when it ends.
    QCoro::Task<> WaitAsync();

signals:
    void ended();

private:
    bool ended_ = false;
};

}  // namespace wrenhold::desktop
