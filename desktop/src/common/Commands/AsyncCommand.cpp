#include "common/Commands/AsyncCommand.h"

#include "common/Async/UnobservedFailure.h"

#include <QPointer>

#include <utility>

namespace wrenhold::desktop {

AsyncCommand::AsyncCommand(Action action, FailureHandler onFailure, Condition condition, QObject* parent)
    : AsyncCommand(ParameterAction([action = std::move(action)](const QVariant&) { return action(); }),
                   std::move(onFailure), std::move(condition), parent) {}

AsyncCommand::AsyncCommand(ParameterAction action, FailureHandler onFailure, Condition condition, QObject* parent)
    : QObject(parent), action_(std::move(action)), onFailure_(std::move(onFailure)), condition_(std::move(condition)) {}

bool AsyncCommand::canExecute() const {
    return !running_ && (!condition_ || condition_());
}

void AsyncCommand::execute(const QVariant& parameter) {
    if (!canExecute()) {
        return;
    }
    SetRunning(true);
    // The run is not awaited: it ends on its own, and the command hears of its end through the
    // guarded pointer inside RunAsync.
    RunAsync(parameter);
}

void AsyncCommand::notifyCanExecuteChanged() {
    emit changed();
}

QCoro::Task<> AsyncCommand::RunAsync(QVariant parameter) {
    // The command may be destroyed with its view model while the action waits; after the await,
    // `this` is only used when the guard says it still lives.
    const QPointer<AsyncCommand> self(this);
    std::exception_ptr failure;
    try {
        co_await action_(std::move(parameter));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (failure) {
            ReportUnobservedFailure("A command of a closed window", failure);
        }
        co_return;
    }
    SetRunning(false);
    if (failure) {
        try {
            onFailure_(failure);
        } catch (...) {
            ReportUnobservedFailure("Showing a command's failure", std::current_exception());
        }
    }
}

void AsyncCommand::SetRunning(bool running) {
    running_ = running;
    emit changed();
}

}  // namespace wrenhold::desktop
