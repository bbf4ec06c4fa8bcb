#include "common/Async/DetachedTask.h"

#include "common/Async/UnobservedFailure.h"

#include <exception>
#include <utility>

namespace wrenhold::desktop {

namespace {

// Takes its arguments by value: the frame owns the task and the text while it waits.
QCoro::Task<> Observe(QCoro::Task<> task, std::string doing) {
    try {
        co_await std::move(task);
    } catch (...) {
        ReportUnobservedFailure(doing, std::current_exception());
    }
}

}  // namespace

void RunDetached(QCoro::Task<> task, std::string doing) {
    // Observe's own task is dropped here; its coroutine frees itself when it ends.
    Observe(std::move(task), std::move(doing));
}

}  // namespace wrenhold::desktop
