#pragma once

#include "common/ServiceControl/ServiceRecords.h"
#include "common/ViewModels/ViewModelBase.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop {

class AsyncCommand;
class IDialogService;
class RunningCommand;
class ServiceProcesses;

// The model of the service window: the state of one installed service; install, start, stop, restart
// and uninstall through the maker's tool run as an administrator; the install command for an
// administrator terminal or to copy; and the collector run inside this program with its output live.
// It outlives its window, so a collector run here keeps running between openings; it stops with the
// model. Everything runs on the UI thread.
class ServiceViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The service window's model is made by the main window's model.")
    Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QString installLine READ InstallLine NOTIFY installLineChanged)
    Q_PROPERTY(QString toolNote READ ToolNote NOTIFY toolNoteChanged)
    Q_PROPERTY(QString stateText READ StateText NOTIFY stateTextChanged)
    Q_PROPERTY(bool isInstalled READ IsInstalled NOTIFY isInstalledChanged)
    Q_PROPERTY(bool isServiceRunning READ IsServiceRunning NOTIFY isServiceRunningChanged)
    Q_PROPERTY(bool isRunningHere READ IsRunningHere NOTIFY isRunningHereChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString installText READ InstallText NOTIFY installTextChanged)
    Q_PROPERTY(QString output READ Output NOTIFY outputChanged)
    Q_PROPERTY(QString message READ Message NOTIFY messageChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* refreshCommand READ RefreshCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* installCommand READ InstallCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* openTerminalCommand READ OpenTerminalCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* copyCommandCommand READ CopyCommandCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* startCommand READ StartCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* stopCommand READ StopCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* restartCommand READ RestartCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* uninstallCommand READ UninstallCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* runHereCommand READ RunHereCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* stopHereCommand READ StopHereCommand CONSTANT)

public:
    // The full path of the project file picked in the main window, or none.
    using ProjectSource = std::function<std::optional<std::string>()>;
    // Puts the text on the clipboard.
    using CopyFunction = std::function<void(const std::string& text)>;

    // The most output lines kept of a run here.
    static constexpr std::size_t MostLines = 500;

    // Without dialogs, nothing is ever confirmed (Uninstall does nothing).
    ServiceViewModel(ServiceTool tool, ProjectSource project, std::shared_ptr<ServiceProcesses> processes,
                     IDialogService* dialogs, QObject* parent = nullptr);
    ~ServiceViewModel() override;

    [[nodiscard]] QString Heading() const;
    [[nodiscard]] QString InstallLine() const { return installLine_; }
    [[nodiscard]] QString ToolNote() const { return toolNote_; }
    [[nodiscard]] QString StateText() const { return stateText_; }
    [[nodiscard]] bool IsInstalled() const noexcept { return isInstalled_; }
    [[nodiscard]] bool IsServiceRunning() const noexcept { return isServiceRunning_; }
    [[nodiscard]] bool IsRunningHere() const noexcept { return isRunningHere_; }
    [[nodiscard]] bool IsBusy() const noexcept { return isBusy_; }
    [[nodiscard]] QString InstallText() const { return installText_; }
    [[nodiscard]] QString Output() const { return output_; }
    [[nodiscard]] QString Message() const { return message_; }
    [[nodiscard]] QString Error() const { return error_; }

    // Set by the window that shows the model; without it, copying does nothing.
    void SetCopy(CopyFunction copy) { copy_ = std::move(copy); }

    [[nodiscard]] AsyncCommand* RefreshCommand();
    [[nodiscard]] AsyncCommand* InstallCommand();
    [[nodiscard]] AsyncCommand* OpenTerminalCommand();
    [[nodiscard]] AsyncCommand* CopyCommandCommand();
    [[nodiscard]] AsyncCommand* StartCommand();
    [[nodiscard]] AsyncCommand* StopCommand();
    [[nodiscard]] AsyncCommand* RestartCommand();
    [[nodiscard]] AsyncCommand* UninstallCommand();
    [[nodiscard]] AsyncCommand* RunHereCommand();
    [[nodiscard]] AsyncCommand* StopHereCommand();

    // The process group of the collector run here; none while none runs.
    [[nodiscard]] std::optional<int> RunningGroup() const;

signals:
    void installLineChanged();
    void toolNoteChanged();
    void stateTextChanged();
    void isInstalledChanged();
    void isServiceRunningChanged();
    void isRunningHereChanged();
    void isBusyChanged();
    void installTextChanged();
    void outputChanged();
    void messageChanged();
    void errorChanged();

private:
    QCoro::Task<> RefreshAsync();
    QCoro::Task<> InstallAsync(core::CancelToken token);
    QCoro::Task<> OpenTerminalAsync();
    QCoro::Task<> CopyCommandAsync();
    QCoro::Task<> StartAsync(core::CancelToken token);
    QCoro::Task<> StopAsync(core::CancelToken token);
    QCoro::Task<> RestartAsync(core::CancelToken token);
    QCoro::Task<> UninstallAsync(core::CancelToken token);
    QCoro::Task<> RunHereAsync();
    QCoro::Task<> StopHereAsync();

    QCoro::Task<> ElevatedAsync(std::vector<std::string> arguments, std::string verb, core::CancelToken token);
    // The picked project's path, checked to be a file; none (with the error set) otherwise.
    std::optional<std::string> Project();
    // The tool's path; none (with the error set) when it is not found.
    std::optional<std::string> Wrenhold();
    // Where the tool was looked for, and why each one found was passed over.
    [[nodiscard]] std::string NotFoundText(const std::vector<std::string>& refused) const;
    [[nodiscard]] std::vector<std::string> InstallArguments(const std::string& project) const;
    [[nodiscard]] std::vector<std::string> ServiceArguments(const char* verb) const;
    // Looks for the tool again and shows the install line and note it gives.
    void ShowTool();
    // Adds a finished line of the collector run here, or shows the line it is writing.
    void AddLine(QString line, bool finished);
    void EndRun(const RunningCommand* run, int exitCode);
    void SetError(const std::string& text);
    void SetMessage(const std::string& text);
    void ClearNotes();
    void SetBusy(bool busy);
    // A command whose failures (there should be none) go to the error line.
    AsyncCommand* CommandIn(std::unique_ptr<AsyncCommand>& slot, std::function<QCoro::Task<>()> body);
    AsyncCommand* CancelableIn(std::unique_ptr<AsyncCommand>& slot,
                               std::function<QCoro::Task<>(core::CancelToken)> body);

    ServiceTool tool_;
    ProjectSource project_;
    std::shared_ptr<ServiceProcesses> processes_;
    IDialogService* dialogs_;
    CopyFunction copy_;
    std::deque<QString> lines_;
    // The line the collector run here is writing, shown after the finished ones until it ends.
    QString writing_;
    std::unique_ptr<RunningCommand> running_;
    // What the collector's lines and end are posted through; let go of by the destructor.
    struct Relay;
    std::shared_ptr<Relay> relay_;

    QString installLine_;
    QString toolNote_;
    QString stateText_;
    bool isInstalled_ = false;
    bool isServiceRunning_ = false;
    bool isRunningHere_ = false;
    bool isBusy_ = false;
    QString installText_ = QStringLiteral("Install service");
    QString output_;
    QString message_;
    QString error_;

    std::unique_ptr<AsyncCommand> refreshCommand_;
    std::unique_ptr<AsyncCommand> installCommand_;
    std::unique_ptr<AsyncCommand> openTerminalCommand_;
    std::unique_ptr<AsyncCommand> copyCommandCommand_;
    std::unique_ptr<AsyncCommand> startCommand_;
    std::unique_ptr<AsyncCommand> stopCommand_;
    std::unique_ptr<AsyncCommand> restartCommand_;
    std::unique_ptr<AsyncCommand> uninstallCommand_;
    std::unique_ptr<AsyncCommand> runHereCommand_;
    std::unique_ptr<AsyncCommand> stopHereCommand_;
};

}  // namespace wrenhold::desktop
