#include "common/ViewModels/ServiceViewModel.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Errors/ErrorText.h"
#include "common/ServiceControl/ServiceCommandLine.h"
#include "common/ServiceControl/ServiceProcesses.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

#include <QMetaObject>

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace wrenhold::desktop {
namespace {

std::string ShortText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        return ErrorText::Short(caught);
    } catch (...) {
        return "Something went wrong.";
    }
}

// Why the picked project's path may not go to the tool; none when it leads to a regular file.
std::optional<std::string> ProjectProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return "The project file " + path + " is not there. Pick a project whose file exists.";
        }
        return "The project file " + path + " could not be looked at (" + std::generic_category().message(error) +
               "). Pick a project whose file you may read.";
    }
    if (!S_ISREG(info.st_mode)) {
        return "The project file " + path + " is not a regular file. Pick a project saved as a file, not a folder or "
               "a device.";
    }
    return std::nullopt;
}

}  // namespace

// Posts to the model from the runtime's threads until the model lets go of it. Posting under the lock
// means no post races the model's destruction, which drops what was posted and not yet run.
struct ServiceViewModel::Relay {
    std::mutex Mutex;
    ServiceViewModel* Model = nullptr;

    // Runs the step on the model's thread with the model.
    template <typename Step>
    void Post(Step step) {
        const std::lock_guard lock(Mutex);
        if (Model == nullptr) return;
        QMetaObject::invokeMethod(
            Model, [model = Model, step = std::move(step)] { step(*model); }, Qt::QueuedConnection);
    }
};

ServiceViewModel::ServiceViewModel(ServiceTool tool, ProjectSource project,
                                   std::shared_ptr<ServiceProcesses> processes, IDialogService* dialogs,
                                   QObject* parent)
    : ViewModelBase(parent),
      tool_(std::move(tool)),
      project_(std::move(project)),
      processes_(std::move(processes)),
      dialogs_(dialogs),
      relay_(std::make_shared<Relay>()) {
    relay_->Model = this;
    ShowTool();
}

// The collector run here goes with the model (RunningCommand stops it).
ServiceViewModel::~ServiceViewModel() {
    const std::lock_guard lock(relay_->Mutex);
    relay_->Model = nullptr;
}

QString ServiceViewModel::Heading() const { return QString::fromStdString("The " + tool_.Name + " service"); }

std::optional<int> ServiceViewModel::RunningGroup() const {
    if (!running_) return std::nullopt;
    return running_->ProcessGroup();
}

AsyncCommand* ServiceViewModel::CommandIn(std::unique_ptr<AsyncCommand>& slot, std::function<QCoro::Task<>()> body) {
    if (!slot) {
        slot = std::make_unique<AsyncCommand>(
            AsyncCommand::Action(std::move(body)),
            [this](const std::exception_ptr& failure) { SetError(ShortText(failure)); });
    }
    return slot.get();
}

AsyncCommand* ServiceViewModel::CancelableIn(std::unique_ptr<AsyncCommand>& slot,
                                             std::function<QCoro::Task<>(core::CancelToken)> body) {
    if (!slot) {
        slot = std::make_unique<AsyncCommand>(
            AsyncCommand::CancelableAction(std::move(body)),
            [this](const std::exception_ptr& failure) { SetError(ShortText(failure)); });
    }
    return slot.get();
}

AsyncCommand* ServiceViewModel::RefreshCommand() {
    return CommandIn(refreshCommand_, [this] { return RefreshAsync(); });
}
AsyncCommand* ServiceViewModel::InstallCommand() {
    return CancelableIn(installCommand_, [this](core::CancelToken token) { return InstallAsync(std::move(token)); });
}
AsyncCommand* ServiceViewModel::OpenTerminalCommand() {
    return CommandIn(openTerminalCommand_, [this] { return OpenTerminalAsync(); });
}
AsyncCommand* ServiceViewModel::CopyCommandCommand() {
    return CommandIn(copyCommandCommand_, [this] { return CopyCommandAsync(); });
}
AsyncCommand* ServiceViewModel::StartCommand() {
    return CancelableIn(startCommand_, [this](core::CancelToken token) { return StartAsync(std::move(token)); });
}
AsyncCommand* ServiceViewModel::StopCommand() {
    return CancelableIn(stopCommand_, [this](core::CancelToken token) { return StopAsync(std::move(token)); });
}
AsyncCommand* ServiceViewModel::RestartCommand() {
    return CancelableIn(restartCommand_, [this](core::CancelToken token) { return RestartAsync(std::move(token)); });
}
AsyncCommand* ServiceViewModel::UninstallCommand() {
    return CancelableIn(uninstallCommand_,
                        [this](core::CancelToken token) { return UninstallAsync(std::move(token)); });
}
AsyncCommand* ServiceViewModel::RunHereCommand() {
    return CommandIn(runHereCommand_, [this] { return RunHereAsync(); });
}
AsyncCommand* ServiceViewModel::StopHereCommand() {
    return CommandIn(stopHereCommand_, [this] { return StopHereAsync(); });
}

void ServiceViewModel::SetError(const std::string& text) {
    SetProperty(error_, QString::fromStdString(text), &ServiceViewModel::errorChanged);
}

void ServiceViewModel::SetMessage(const std::string& text) {
    SetProperty(message_, QString::fromStdString(text), &ServiceViewModel::messageChanged);
}

void ServiceViewModel::ClearNotes() {
    SetError("");
    SetMessage("");
}

void ServiceViewModel::SetBusy(bool busy) { SetProperty(isBusy_, busy, &ServiceViewModel::isBusyChanged); }

std::vector<std::string> ServiceViewModel::InstallArguments(const std::string& project) const {
    return {tool_.Command, "service", "install", "--project", project, "--name", tool_.ServiceName};
}

std::vector<std::string> ServiceViewModel::ServiceArguments(const char* verb) const {
    return {tool_.Command, "service", verb, "--name", tool_.ServiceName};
}

std::string ServiceViewModel::NotFoundText(const std::vector<std::string>& refused) const {
    std::string folders;
    for (const std::filesystem::path& folder : processes_->ToolFolders()) {
        folders += folders.empty() ? "" : ", ";
        folders += folder.string();
    }
    std::string text = "The wrenhold command was not found in " + folders +
                       " or in a folder of the PATH that only administrators can change. Install the wrenhold "
                       "command-line tool in one of those folders, or copy the command and run it where it is "
                       "installed.";
    for (const std::string& sentence : refused) text += " " + sentence;
    return text;
}

void ServiceViewModel::ShowTool() {
    const ToolSearch tool = processes_->FindWrenhold();
    std::optional<std::string> project = project_ ? project_() : std::nullopt;
    const std::string line = ServiceCommandLine::Text(tool.Path.value_or("wrenhold"),
                                                      InstallArguments(project.value_or("<project file>")), false);
    SetProperty(installLine_, QString::fromStdString(line), &ServiceViewModel::installLineChanged);
    SetProperty(toolNote_, tool.Path ? QString() : QString::fromStdString(NotFoundText(tool.Refused)),
                &ServiceViewModel::toolNoteChanged);
}

std::optional<std::string> ServiceViewModel::Project() {
    ClearNotes();
    std::optional<std::string> project = project_ ? project_() : std::nullopt;
    if (!project) {
        SetError("Pick a project first.");
        return std::nullopt;
    }
    // The path goes to a program run as an administrator: only a project file that is there goes.
    if (const std::optional<std::string> problem = ProjectProblem(*project)) {
        SetError(*problem);
        return std::nullopt;
    }
    return project;
}

std::optional<std::string> ServiceViewModel::Wrenhold() {
    ToolSearch tool = processes_->FindWrenhold();
    if (!tool.Path) SetError(NotFoundText(tool.Refused));
    return std::move(tool.Path);
}

QCoro::Task<> ServiceViewModel::RefreshAsync() {
    ShowTool();
    try {
        if (!tool_.Status) throw std::logic_error("No way to read the service's state was given.");
        const ServiceState state = co_await tool_.Status();
        SetProperty(isInstalled_, state.Installed, &ServiceViewModel::isInstalledChanged);
        SetProperty(isServiceRunning_, state.Running, &ServiceViewModel::isServiceRunningChanged);
        const std::string text = state.Installed
                                     ? "The service " + tool_.ServiceName + " is " + state.Text + "."
                                     : "The service " + tool_.ServiceName + " is not installed on this computer.";
        SetProperty(stateText_, QString::fromStdString(text), &ServiceViewModel::stateTextChanged);
        SetProperty(installText_, state.Installed ? QStringLiteral("Install again") : QStringLiteral("Install service"),
                    &ServiceViewModel::installTextChanged);
    } catch (...) {
        SetProperty(stateText_,
                    QString::fromStdString("The service's state could not be read: " +
                                           ShortText(std::current_exception())),
                    &ServiceViewModel::stateTextChanged);
    }
}

QCoro::Task<> ServiceViewModel::ElevatedAsync(std::vector<std::string> arguments, std::string verb,
                                              core::CancelToken token) {
    ClearNotes();
    const std::optional<std::string> tool = Wrenhold();
    if (!tool) co_return;
    SetBusy(true);
    std::exception_ptr cancelled;
    try {
        const ServiceRun run = co_await processes_->RunElevatedAsync(*tool, std::move(arguments), token);
        SetProperty(output_, QString::fromStdString(std::string(text::Trim(run.Output))),
                    &ServiceViewModel::outputChanged);
        if (!run.Ran && run.ExitCode == ServiceRun::NotAuthorised) {
            SetError("Nothing was changed, as no administrator could be asked: this account may not ask, or no "
                     "authentication agent is running. Copy the command and run it with sudo in a terminal.");
        } else if (!run.Ran) {
            SetError("Nothing was changed, as the administrator prompt was turned down.");
        } else if (run.ExitCode != 0) {
            SetError("The service could not be changed. What the command said is below.");
        } else {
            SetMessage(verb + " the service " + tool_.ServiceName + ".");
        }
    } catch (const core::OperationCanceledException&) {
        cancelled = std::current_exception();
    } catch (...) {
        SetError("The command could not run as an administrator: " + ShortText(std::current_exception()) +
                 " Copy the command and run it in a terminal opened as an administrator.");
    }
    SetBusy(false);
    co_await RefreshAsync();
    if (cancelled) std::rethrow_exception(cancelled);
}

QCoro::Task<> ServiceViewModel::InstallAsync(core::CancelToken token) {
    const std::optional<std::string> project = Project();
    if (!project) co_return;
    co_await ElevatedAsync(InstallArguments(*project), isInstalled_ ? "Installed again" : "Installed",
                           std::move(token));
}

QCoro::Task<> ServiceViewModel::StartAsync(core::CancelToken token) {
    return ElevatedAsync(ServiceArguments("start"), "Started", std::move(token));
}

QCoro::Task<> ServiceViewModel::StopAsync(core::CancelToken token) {
    return ElevatedAsync(ServiceArguments("stop"), "Stopped", std::move(token));
}

QCoro::Task<> ServiceViewModel::RestartAsync(core::CancelToken token) {
    return ElevatedAsync(ServiceArguments("restart"), "Restarted", std::move(token));
}

QCoro::Task<> ServiceViewModel::UninstallAsync(core::CancelToken token) {
    if (dialogs_ == nullptr) co_return;
    const bool yes = co_await dialogs_->ConfirmAsync(
        QString::fromStdString("Uninstall the service " + tool_.ServiceName + "?"),
        QStringLiteral("It stops, and its program, project, log and saved passwords are removed from this "
                       "computer. The history store is kept."));
    if (!yes) co_return;
    co_await ElevatedAsync(ServiceArguments("uninstall"), "Uninstalled", std::move(token));
}

QCoro::Task<> ServiceViewModel::OpenTerminalAsync() {
    const std::optional<std::string> project = Project();
    if (!project) co_return;
    const std::optional<std::string> tool = Wrenhold();
    if (!tool) co_return;
    try {
        co_await processes_->OpenAdminTerminalAsync(*tool, InstallArguments(*project));
        SetMessage("Opened a terminal as an administrator with the install command.");
    } catch (...) {
        SetError("A terminal could not be opened: " + ShortText(std::current_exception()) +
                 " Copy the command instead.");
    }
}

QCoro::Task<> ServiceViewModel::CopyCommandAsync() {
    if (!copy_) co_return;
    ShowTool();
    copy_(installLine_.toStdString());
    SetMessage("Copied the install command. Run it in a terminal opened as an administrator, or with sudo.");
}

QCoro::Task<> ServiceViewModel::RunHereAsync() {
    if (running_) co_return;
    const std::optional<std::string> project = Project();
    if (!project) co_return;
    const std::optional<std::string> tool = Wrenhold();
    if (!tool) co_return;
    lines_.clear();
    writing_.clear();
    SetProperty(output_, QString(), &ServiceViewModel::outputChanged);
    // The lines and the end come from a runtime thread and are posted here in their order. Which run
    // ended is known once Start has returned, before any posted step runs.
    auto ended = std::make_shared<const RunningCommand*>(nullptr);
    try {
        running_ = processes_->Start(
            *tool, {tool_.Command, tool_.RunCommand, "--project", *project, "--no-prompt"},
            [relay = relay_](std::string line, bool finished) {
                relay->Post([line = QString::fromStdString(line), finished](ServiceViewModel& model) {
                    model.AddLine(line, finished);
                });
            },
            [relay = relay_, ended](int exitCode) {
                relay->Post([ended, exitCode](ServiceViewModel& model) { model.EndRun(*ended, exitCode); });
            });
    } catch (...) {
        SetError("The " + tool_.Name + " could not start: " + ShortText(std::current_exception()));
        co_return;
    }
    *ended = running_.get();
    SetProperty(isRunningHere_, true, &ServiceViewModel::isRunningHereChanged);
    SetMessage("The " + tool_.Name + " runs here until you stop it or close the app.");
}

QCoro::Task<> ServiceViewModel::StopHereAsync() {
    if (running_) running_->Stop();
    co_return;
}

void ServiceViewModel::AddLine(QString line, bool finished) {
    if (finished) {
        writing_.clear();
        lines_.push_back(std::move(line));
        while (lines_.size() > MostLines) lines_.pop_front();
    } else {
        writing_ = std::move(line);
    }
    QStringList all(lines_.begin(), lines_.end());
    // The line being written shows after the finished ones, as on a terminal.
    if (!writing_.isEmpty()) all.append(writing_);
    SetProperty(output_, all.join(QStringLiteral("\r\n")), &ServiceViewModel::outputChanged);
}

void ServiceViewModel::EndRun(const RunningCommand* run, int exitCode) {
    if (run == nullptr || run != running_.get()) return;
    running_.reset();
    SetProperty(isRunningHere_, false, &ServiceViewModel::isRunningHereChanged);
    SetMessage(exitCode == 0 ? "The " + tool_.Name + " stopped."
                             : fmt::format("The {} stopped (exit code {}). What it said is below.", tool_.Name,
                                           exitCode));
}

}  // namespace wrenhold::desktop
