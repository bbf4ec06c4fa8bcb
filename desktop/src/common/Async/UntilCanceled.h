#pragma once

#include "common/Async/WaitEnd.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/OperationCanceledException.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace wrenhold::desktop {

namespace detail {

// What the task ended with, kept apart from the wait, which may have ended before it.
template <typename T>
struct TaskEnd {
    std::optional<T> Value;
    std::exception_ptr Failure;
    bool Done = false;
    QPointer<WaitEnd> Waiting;
};

template <typename T>
QCoro::Task<> ObserveAsync(QCoro::Task<T> task, std::shared_ptr<TaskEnd<T>> end) {
    try {
        end->Value.emplace(co_await std::move(task));
    } catch (...) {
        end->Failure = std::current_exception();
    }
    end->Done = true;
    if (end->Waiting) end->Waiting->End();
}

}  // namespace detail

// Awaits a task on the Qt thread until it ends or the token is cancelled, whichever comes first; a
// cancelled token ends the wait with OperationCanceledException. For work that does not hear the
// token itself (a host's action that waits for a page's command): the caller stops waiting at once,
// and the task runs on to its own end, where what it gives, or fails with, is dropped, as no one
// waits for it any more.
template <typename T>
[[nodiscard]] QCoro::Task<T> UntilCanceledAsync(QCoro::Task<T> task, core::CancelToken token) {
    auto end = std::make_shared<detail::TaskEnd<T>>();
    WaitEnd waiting;
    end->Waiting = &waiting;
    const core::CancelRegistration registration = waiting.EndOn(token);
    // The task is awaited by a coroutine of its own, which frees itself when the task ends.
    static_cast<void>(detail::ObserveAsync(std::move(task), end));
    co_await waiting.WaitAsync();
    if (!end->Done) throw core::OperationCanceledException(token);
    if (end->Failure) std::rethrow_exception(end->Failure);
    co_return std::move(*end->Value);
}

}  // namespace wrenhold::desktop
