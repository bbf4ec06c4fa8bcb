#pragma once

#include "core/runtime/CancelSource.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace wrenhold::desktop {

// A command of a view model, bound by a form's button or menu item. Execute runs the action, a
// coroutine on the Qt thread; while that run lasts the command cannot execute again, so a second
// click does nothing. A failure the action ends with goes to the failure handler (the view model's
// way of showing it); no exception leaves the command.
//
// The action is called anew for each run and should hand back a member coroutine of the view
// model (`[this] { return SaveAsync(); }`) rather than be a coroutine lambda itself, whose captures
// would die with the command before the run ends.
//
// A command may take a parameter from the form (the line a button copies); an action that takes
// none ignores it.
//
// An action that takes a cancellation token is given a new one for each run; Cancel, or the
// command's cancel command (a form's "Cancel" button), cancels the running run's token.
class AsyncCommand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A command comes from its view model.")
    Q_PROPERTY(bool canExecute READ canExecute NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)

public:
    using Action = std::function<QCoro::Task<>()>;
    using CancelableAction = std::function<QCoro::Task<>(core::CancelToken token)>;
    using ParameterAction = std::function<QCoro::Task<>(QVariant)>;
    using Condition = std::function<bool()>;
    using FailureHandler = std::function<void(const std::exception_ptr&)>;

    // With no condition the command can execute whenever it is not running.
    AsyncCommand(Action action, FailureHandler onFailure, Condition condition = {}, QObject* parent = nullptr);
    AsyncCommand(CancelableAction action, FailureHandler onFailure, Condition condition = {},
                 QObject* parent = nullptr);
    AsyncCommand(ParameterAction action, FailureHandler onFailure, Condition condition = {},
                 QObject* parent = nullptr);
    ~AsyncCommand() override;

    [[nodiscard]] bool canExecute() const;
    [[nodiscard]] bool isRunning() const noexcept { return running_; }

    // Runs the action unless the command cannot execute now; without a parameter it gets a null one.
    Q_INVOKABLE void execute() { execute(QVariant()); }
    Q_INVOKABLE void execute(const QVariant& parameter);
    // Runs the action as execute does and ends when that run has ended, its failure handed to the
    // failure handler as always; ends at once when the command cannot execute now. Ends too when the
    // command is destroyed with its view model while the run lasts: such a run never ends, and a
    // caller that must tell the two apart guards the command or its owner.
    QCoro::Task<> ExecuteAsync(QVariant parameter = {});

    // Tells the forms to ask canExecute again, after something the condition reads has changed.
    void notifyCanExecuteChanged();

    // A run is going on and its token has not been cancelled yet.
    [[nodiscard]] bool CanCancel() const noexcept;
    // Cancels the running run's token; does nothing when CanCancel is false.
    void Cancel();
    // The command that cancels this command's run: it can execute exactly while CanCancel holds.
    // Made on first use and owned by this command.
    [[nodiscard]] AsyncCommand* CancelCommand();

signals:
    // canExecute or isRunning may have changed.
    void changed();

private:
    // Every kind of action is kept in this one form.
    using Run = std::function<QCoro::Task<>(QVariant, core::CancelToken)>;
    AsyncCommand(Run action, FailureHandler onFailure, Condition condition, QObject* parent);

    QCoro::Task<> RunAsync(QVariant parameter, core::CancelToken token);
    QCoro::Task<> CancelAsync();
    void SetRunning(bool running);

    Run action_;
    FailureHandler onFailure_;
    Condition condition_;
    bool running_ = false;
    // The running run's cancellation; none between runs.
    std::optional<core::CancelSource> run_;
    std::unique_ptr<AsyncCommand> cancelCommand_;
};

}  // namespace wrenhold::desktop
