#include "common/Commands/AsyncCommand.h"

#include "common/Async/UnobservedFailure.h"
#include "common/Async/WaitEnd.h"

#include <QPointer>

#include <utility>

namespace wrenhold::desktop {

AsyncCommand::AsyncCommand(Action action, FailureHandler onFailure, Condition condition, QObject* parent)
    : AsyncCommand(Run([action = std::move(action)](const QVariant&, const core::CancelToken&) { return action(); }),
                   std::move(onFailure), std::move(condition), parent) {}

AsyncCommand::AsyncCommand(CancelableAction action, FailureHandler onFailure, Condition condition, QObject* parent)
    : AsyncCommand(Run([action = std::move(action)](const QVariant&, core::CancelToken token) {
                       return action(std::move(token));
                   }),
                   std::move(onFailure), std::move(condition), parent) {}

AsyncCommand::AsyncCommand(ParameterAction action, FailureHandler onFailure, Condition condition, QObject* parent)
    : AsyncCommand(Run([action = std::move(action)](QVariant parameter, const core::CancelToken&) {
                       return action(std::move(parameter));
                   }),
                   std::move(onFailure), std::move(condition), parent) {}

AsyncCommand::AsyncCommand(Run action, FailureHandler onFailure, Condition condition, QObject* parent)
    : QObject(parent), action_(std::move(action)), onFailure_(std::move(onFailure)), condition_(std::move(condition)) {}

AsyncCommand::~AsyncCommand() = default;

bool AsyncCommand::canExecute() const {
    return !running_ && (!condition_ || condition_());
}

void AsyncCommand::execute(const QVariant& parameter) {
    // The run is not awaited: it ends on its own, and the command hears of its end through the
    // guarded pointer inside RunAsync.
    static_cast<void>(ExecuteAsync(parameter));
}

QCoro::Task<> AsyncCommand::ExecuteAsync(QVariant parameter) {
    if (!canExecute()) {
        co_return;
    }
    // The source is there before anyone hears that the command runs, so that the cancel command
    // is enabled by the same notice.
    run_.emplace();
    SetRunning(true);
    // The run is not awaited itself: when the view model goes while its action waits, the action is
    // never resumed, and nor would be what awaited it. The run's end, or the command's, ends the wait.
    WaitEnd end;
    connect(this, &AsyncCommand::changed, &end, [this, &end] {
        if (!running_) end.End();
    });
    connect(this, &QObject::destroyed, &end, &WaitEnd::End);
    static_cast<void>(RunAsync(std::move(parameter), run_->Token()));
    co_await end.WaitAsync();
}

void AsyncCommand::notifyCanExecuteChanged() {
    emit changed();
}

bool AsyncCommand::CanCancel() const noexcept {
    return running_ && run_ && !run_->IsCancellationRequested();
}

void AsyncCommand::Cancel() {
    if (!CanCancel()) {
        return;
    }
    run_->Cancel();
    if (cancelCommand_) {
        cancelCommand_->notifyCanExecuteChanged();
    }
}

AsyncCommand* AsyncCommand::CancelCommand() {
    if (!cancelCommand_) {
        cancelCommand_ = std::make_unique<AsyncCommand>(
            [this] { return CancelAsync(); },
            [](const std::exception_ptr& failure) { ReportUnobservedFailure("Cancelling a command", failure); },
            [this] { return CanCancel(); });
    }
    return cancelCommand_.get();
}

QCoro::Task<> AsyncCommand::RunAsync(QVariant parameter, core::CancelToken token) {
    // The command may be destroyed with its view model while the action waits; after the await,
    // `this` is only used when the guard says it still lives.
    const QPointer<AsyncCommand> self(this);
    std::exception_ptr failure;
    try {
        co_await action_(std::move(parameter), std::move(token));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (failure) {
            ReportUnobservedFailure("A command of a closed window", failure);
        }
        co_return;
    }
    run_.reset();
    SetRunning(false);
    if (failure) {
        try {
            onFailure_(failure);
        } catch (...) {
            ReportUnobservedFailure("Showing a command's failure", std::current_exception());
        }
    }
}

QCoro::Task<> AsyncCommand::CancelAsync() {
    Cancel();
    co_return;
}

void AsyncCommand::SetRunning(bool running) {
    running_ = running;
    emit changed();
    if (cancelCommand_) {
        cancelCommand_->notifyCanExecuteChanged();
    }
}

}  // namespace wrenhold::desktop
