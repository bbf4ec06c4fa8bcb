#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

namespace wrenhold::desktop {

// A command of a view model, bound by a form's button or menu item. Execute runs the action, a
// coroutine on the Qt thread; while that run lasts the command cannot execute again, so a second
// click does nothing. A failure the action ends with goes to the failure handler (the view model's
// way of showing it); no exception leaves the command.
//
// A command may take a parameter from the form (the line a button copies); an action that takes
// none ignores it.
//
// The action is called anew for each run and should hand back a member coroutine of the view
// model (`[this] { return SaveAsync(); }`) rather than be a coroutine lambda itself, whose captures
// would die with the command before the run ends.
class AsyncCommand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A command comes from its view model.")
    Q_PROPERTY(bool canExecute READ canExecute NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)

public:
    using Action = std::function<QCoro::Task<>()>;
    using ParameterAction = std::function<QCoro::Task<>(QVariant)>;
    using Condition = std::function<bool()>;
    using FailureHandler = std::function<void(const std::exception_ptr&)>;

    // With no condition the command can execute whenever it is not running.
    AsyncCommand(Action action, FailureHandler onFailure, Condition condition = {}, QObject* parent = nullptr);
    AsyncCommand(ParameterAction action, FailureHandler onFailure, Condition condition = {},
                 QObject* parent = nullptr);

    [[nodiscard]] bool canExecute() const;
    [[nodiscard]] bool isRunning() const noexcept { return running_; }

    // Runs the action unless the command cannot execute now; without a parameter it gets a null one.
    Q_INVOKABLE void execute() { execute(QVariant()); }
    Q_INVOKABLE void execute(const QVariant& parameter);

    // Tells the forms to ask canExecute again, after something the condition reads has changed.
    void notifyCanExecuteChanged();

signals:
    // canExecute or isRunning may have changed.
    void changed();

private:
    QCoro::Task<> RunAsync(QVariant parameter);
    void SetRunning(bool running);

    ParameterAction action_;
    FailureHandler onFailure_;
    Condition condition_;
    bool running_ = false;
};

}  // namespace wrenhold::desktop
