#pragma once

#include "app/ViewModels/ChecksMadeHere.h"
#include "app/ViewModels/HostInstall.h"
#include "app/ViewModels/MonitorPages.h"
#include "common/ViewModels/ObjectListModel.h"
#include "app/ViewModels/OverviewViewModel.h"
#include "app/ViewModels/StoredLines.h"
#include "assistant/AssistantRecords.h"
#include "common/ViewModels/ViewModelBase.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::monitor {
struct WatchedServer;
}  // namespace wrenhold::monitor

namespace wrenhold::ondrel {
struct OndrelCheck;
struct OndrelProject;
struct StoredMonitor;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

class AccountViewModel;
class AssistantViewModel;
class AsyncCommand;
class ChannelRowViewModel;
class MonitorRowViewModel;
class MonitorViewModel;
class OndrelServices;
class ProjectItemViewModel;
class ServiceViewModel;
class SettingsViewModel;
struct ServiceState;
struct NewProject;
struct ProjectFields;
struct ServerFields;
struct StoreView;
template <class T>
class FieldsCheck;
using ProjectFieldsCheck = FieldsCheck<NewProject>;
using ServerFieldsCheck = FieldsCheck<monitor::WatchedServer>;

// The main window's model: the listed project files, the selected project's monitor rows, alert
// channels and open alerts, the overview or the open monitor page, the window's status line and the
// commands of its menus and buttons. One lives on the UI thread for the whole run; it reaches
// everything else through the services hub, which outlives it.
//
// Properties change only when their value differs, announcing themselves (propertyChanging, NOTIFY,
// propertyChanged) and, where a command's rule reads them, asking that command to look again.
class MainViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window's model is made by the program.")
    Q_MOC_INCLUDE("app/ViewModels/ChannelRowViewModel.h")
    Q_MOC_INCLUDE("common/ViewModels/AccountViewModel.h")
    Q_MOC_INCLUDE("app/ViewModels/MonitorRowViewModel.h")
    Q_MOC_INCLUDE("app/ViewModels/MonitorViewModel.h")
    Q_MOC_INCLUDE("app/ViewModels/ProjectItemViewModel.h")
    Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")
    Q_MOC_INCLUDE("common/ViewModels/AssistantViewModel.h")
    Q_PROPERTY(wrenhold::desktop::AccountViewModel* account READ Account CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* projects READ Projects CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* monitors READ Monitors CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* channels READ Channels CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* alerts READ Alerts CONSTANT)
    Q_PROPERTY(wrenhold::desktop::OverviewViewModel* overview READ Overview CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ProjectItemViewModel* selectedProject READ SelectedProject WRITE SetSelectedProject
                   NOTIFY selectedProjectChanged)
    Q_PROPERTY(bool hasProject READ HasProject NOTIFY hasProjectChanged)
    Q_PROPERTY(bool showsOverview READ ShowsOverview NOTIFY showsOverviewChanged)
    Q_PROPERTY(wrenhold::desktop::MonitorRowViewModel* selectedMonitor READ SelectedMonitor WRITE SetSelectedMonitor
                   NOTIFY selectedMonitorChanged)
    Q_PROPERTY(wrenhold::desktop::ChannelRowViewModel* selectedChannel READ SelectedChannel WRITE SetSelectedChannel
                   NOTIFY selectedChannelChanged)
    Q_PROPERTY(wrenhold::desktop::MonitorViewModel* current READ Current NOTIFY currentChanged)
    Q_PROPERTY(bool isEmpty READ IsEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString doing READ Doing NOTIFY doingChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(QString message READ Message NOTIFY messageChanged)
    Q_PROPERTY(bool showAssistant READ ShowAssistant NOTIFY showAssistantChanged)
    Q_PROPERTY(wrenhold::desktop::AssistantViewModel* assistant READ Assistant CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* toggleAssistantCommand READ ToggleAssistantCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* showOverviewCommand READ ShowOverviewCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* refreshCommand READ RefreshCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* checkAllCommand READ CheckAllCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* checkMonitorCommand READ CheckMonitorCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* newProjectCommand READ NewProjectCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* openProjectCommand READ OpenProjectCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* closeProjectCommand READ CloseProjectCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* editProjectCommand READ EditProjectCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* testProjectCommand READ TestProjectCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* saveSecretCommand READ SaveSecretCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* forgetSecretCommand READ ForgetSecretCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* testAlertCommand READ TestAlertCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* saveMonitorPasswordCommand READ SaveMonitorPasswordCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* forgetMonitorPasswordCommand READ ForgetMonitorPasswordCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* forgetStorePasswordCommand READ ForgetStorePasswordCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* previewStatusPageCommand READ PreviewStatusPageCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* openServiceCommand READ OpenServiceCommand CONSTANT)

public:
    using Time = std::chrono::system_clock::time_point;
    // The current UTC time.
    using Clock = std::function<Time()>;
    // The work a busy wrapper runs.
    using Work = std::function<QCoro::Task<>()>;

    // Lists the project list's files, reading none of them. Without a clock the model takes the
    // system's.
    explicit MainViewModel(OndrelServices& services, Clock clock = {}, QObject* parent = nullptr);
    ~MainViewModel() override;

    // The hub's account model; none when the hub has none.
    [[nodiscard]] AccountViewModel* Account() const noexcept;
    // ProjectItemViewModel rows, in the project list's order.
    [[nodiscard]] ObjectListModel* Projects() noexcept { return &projects_; }
    // MonitorRowViewModel rows of the selected project.
    [[nodiscard]] ObjectListModel* Monitors() noexcept { return &monitors_; }
    // ChannelRowViewModel rows of the selected project.
    [[nodiscard]] ObjectListModel* Channels() noexcept { return &channels_; }
    // AlertRowViewModel rows: the selected project's open alerts, most severe and then newest first.
    [[nodiscard]] ObjectListModel* Alerts() noexcept { return &alerts_; }
    [[nodiscard]] OverviewViewModel* Overview() noexcept { return &overview_; }

    [[nodiscard]] ProjectItemViewModel* SelectedProject() const noexcept { return selectedProject_; }
    // Selecting clears the error line, shows the project and starts reading its history store in the
    // background.
    void SetSelectedProject(ProjectItemViewModel* entry);
    // The selected entry has a loaded project.
    [[nodiscard]] bool HasProject() const noexcept;
    // The overview shows: no monitor page is open and a project is.
    [[nodiscard]] bool ShowsOverview() const noexcept { return current_ == nullptr && HasProject(); }

    [[nodiscard]] MonitorRowViewModel* SelectedMonitor() const noexcept { return selectedMonitor_; }
    // Selecting opens the row's page, reusing one already open; none shows the overview.
    void SetSelectedMonitor(MonitorRowViewModel* row);
    [[nodiscard]] ChannelRowViewModel* SelectedChannel() const noexcept { return selectedChannel_; }
    void SetSelectedChannel(ChannelRowViewModel* row);
    // The monitor page shown on the right; none while the overview shows.
    [[nodiscard]] MonitorViewModel* Current() const noexcept { return current_; }

    [[nodiscard]] bool IsEmpty() const noexcept { return isEmpty_; }
    [[nodiscard]] bool IsBusy() const noexcept { return isBusy_; }
    // What the running command is doing; null when none runs.
    [[nodiscard]] QString Doing() const { return doing_; }
    // The window's one-line error; null when there is none.
    [[nodiscard]] QString Error() const { return error_; }
    // The window's status note; null when there is none.
    [[nodiscard]] QString Message() const { return message_; }
    [[nodiscard]] bool ShowAssistant() const noexcept { return showAssistant_; }
    // The assistant dock's conversation, made once over the hub's assistant, with this model's
    // context and actions.
    [[nodiscard]] AssistantViewModel* Assistant() const noexcept { return assistant_.get(); }

    // The commands, each made on first use.
    [[nodiscard]] AsyncCommand* ToggleAssistantCommand();
    [[nodiscard]] AsyncCommand* ShowOverviewCommand();
    [[nodiscard]] AsyncCommand* RefreshCommand();
    [[nodiscard]] AsyncCommand* CheckAllCommand();
    [[nodiscard]] AsyncCommand* CheckMonitorCommand();
    [[nodiscard]] AsyncCommand* NewProjectCommand();
    [[nodiscard]] AsyncCommand* OpenProjectCommand();
    [[nodiscard]] AsyncCommand* CloseProjectCommand();
    [[nodiscard]] AsyncCommand* EditProjectCommand();
    [[nodiscard]] AsyncCommand* TestProjectCommand();
    [[nodiscard]] AsyncCommand* SaveSecretCommand();
    [[nodiscard]] AsyncCommand* ForgetSecretCommand();
    [[nodiscard]] AsyncCommand* TestAlertCommand();
    [[nodiscard]] AsyncCommand* SaveMonitorPasswordCommand();
    [[nodiscard]] AsyncCommand* ForgetMonitorPasswordCommand();
    // A plain command: it ends at once.
    [[nodiscard]] AsyncCommand* ForgetStorePasswordCommand();
    [[nodiscard]] AsyncCommand* PreviewStatusPageCommand();
    [[nodiscard]] AsyncCommand* OpenServiceCommand();
    // The service window's model, made by the first opening and kept; none before that.
    [[nodiscard]] ServiceViewModel* Service() const noexcept { return service_.get(); }

    // A new model for the settings window over the program's settings, without the rules file row.
    [[nodiscard]] std::unique_ptr<SettingsViewModel> CreateSettings() const;

    // The first load: refreshes the account (its failure becomes the account's error), reads every
    // listed file, one at a time, and selects the first entry when none is selected.
    QCoro::Task<> StartAsync();
    // Reads the entry's file into it; a file that does not read leaves the entry with no project and
    // the reason as its error. Failures of other kinds pass to the caller.
    QCoro::Task<> LoadAsync(ProjectItemViewModel& entry);
    // Lists the file (once, whatever form its path takes), reads it, forgets the pages of an earlier
    // copy of it and selects it, so that it shows and its store is read even when it was selected.
    QCoro::Task<> AddProjectAsync(QString path);

    // Rebuilds the rows, channels and overview for the selected entry. A row whose monitor kept its
    // settings takes the newest check made here for it in this run; a monitor page open for the
    // project gets its new project and monitor.
    void ShowProject();
    // Shows the rows on the overview's cards with the stored lines read last, if any.
    void RefreshOverview();
    // Selects the first row of the monitor of that name (ignoring case); does nothing when none has it.
    void OpenByName(const QString& name);
    // Removes the pages of the file's monitors, so that they are made anew.
    void ForgetPages(const QString& path);
    // Shows a check made here on its row and on the monitor's open page; the overview is not redrawn.
    void ShowCheck(MonitorRowViewModel& row, const ondrel::OndrelCheck& check);
    // A page's own check: shows it on the row and redraws the overview.
    void Checked(MonitorRowViewModel& row, const ondrel::OndrelCheck& check);

    // The busy wrapper of every command that changes something or runs checks: the window is busy
    // with `doing` while the work runs, its error and message are cleared first, and a failure of
    // the work ends on the error line.
    QCoro::Task<> ChangeAsync(QString doing, Work work);

    // Reads the selected project file again, shows it and reads its history store; nothing while
    // busy. The command asks for a missing SQL login password; the window's timer does not.
    QCoro::Task<> RefreshCoreAsync(bool askForPasswords);
    // Reads the selected project's history store and shows what it holds, when that project is
    // still selected once the reads end. Runs outside the busy wrapper; its failure goes to the error
    // line. Without asking, a store whose SQL login password is not held is not read.
    QCoro::Task<> RefreshStoreAsync(bool askForPasswords);

    // Checks every monitor of the selected project, at most the project's AtATime at once, each row
    // showing its check as it ends, and sums the states up in the message.
    QCoro::Task<> CheckAllAsync();
    // Runs "Check now" of the open page, unless the page is busy.
    QCoro::Task<> CheckMonitorAsync();

    // Asks for a new project (and, when wanted, its history store), writes its file into the
    // projects folder, lists it and selects it.
    QCoro::Task<> NewProjectAsync();
    // Lists the project file the user picks and selects it, also when it does not read.
    QCoro::Task<> OpenProjectAsync();
    // Takes the selected project off the list once the user agrees; its file stays as it is.
    QCoro::Task<> CloseProjectAsync();
    // Hands the selected project's file to the system's editor for it.
    QCoro::Task<> EditProjectAsync();
    // Tries the selected project's history store, checks every monitor once and looks for every
    // alert channel's secret, then says in one sentence whether the collector can run it.
    QCoro::Task<> TestProjectAsync();
    QCoro::Task<> OpenServiceAsync();
    // The collector service's state in the service window's words.
    QCoro::Task<ServiceState> ReadServiceStateAsync();
    // What the assistant is told of what the user looks at, made afresh for every question: the tool
    // and the signed-in user, and with a project open its rows, the page on show (or the overview),
    // that page's details and newest checks, and the open alerts.
    [[nodiscard]] assistant::AssistantContext AssistantContext();
    // The agent install record of the open project's listener for the assistant: what the host page on
    // show last read, else its certificate read now, off the Qt thread.
    [[nodiscard]] QCoro::Task<HostInstall> ListenerInstallAsync(std::string listenerAddress,
                                                                std::optional<std::string> certificatePath);

    // Asks for the selected channel's secret (a webhook address or an SMTP password) and saves it in
    // the secret store; a channel that needs none is only told so.
    QCoro::Task<> SaveSecretAsync();
    // Removes the selected channel's secret from the secret store once the user agrees.
    QCoro::Task<> ForgetSecretAsync();
    // Sends the selected channel a test message through the alert sender and says how it went.
    QCoro::Task<> TestAlertAsync();
    // Runs the open page's "Save password", or says why its monitor needs none.
    QCoro::Task<> SaveMonitorPasswordAsync();
    // Runs the open page's "Forget password", or says why its monitor has none.
    QCoro::Task<> ForgetMonitorPasswordAsync();
    // Forgets the SQL login password of the selected project's history store, from memory and from
    // the secret store.
    void ForgetStorePassword();
    // Builds the selected project's status page from its history store, writes it into the user's
    // private preview folder and hands it to the system's browser.
    QCoro::Task<> PreviewStatusPageAsync();

    // The new-project dialog's validator: the project to make of the fields, or why not.
    [[nodiscard]] ProjectFieldsCheck CheckProject(const ProjectFields& fields) const;
    // The history-store dialog's validator: the store server made of the fields, or why not.
    [[nodiscard]] static ServerFieldsCheck CheckStore(const ServerFields& fields);
    // The file name stem of a new project's file: the name in lower case, each character that is
    // neither a letter nor a decimal digit as "-", no "-" at either end; "monitors" when nothing is left.
    [[nodiscard]] static std::string FileNameOf(std::string_view name);

signals:
    void selectedProjectChanged();
    void hasProjectChanged();
    void showsOverviewChanged();
    void selectedMonitorChanged();
    void selectedChannelChanged();
    void currentChanged();
    void isEmptyChanged();
    void isBusyChanged();
    void doingChanged();
    void errorChanged();
    void messageChanged();
    void showAssistantChanged();

private:
    [[nodiscard]] Time Now() const;
    [[nodiscard]] ProjectItemViewModel* EntryAt(int index) const;
    [[nodiscard]] MonitorRowViewModel* RowAt(int index) const;

    void ChangeSelectedMonitor(MonitorRowViewModel* row);
    void OnSelectedProjectChanged(ProjectItemViewModel* entry);
    void OnSelectedMonitorChanged(MonitorRowViewModel* row);
    void SetCurrent(MonitorViewModel* page);
    void SetIsEmpty(bool empty);
    void SetIsBusy(bool busy);
    void SetDoing(const QString& doing);
    void SetError(const QString& error);
    void SetMessage(const QString& message);
    void ToggleAssistant();
    // Announces hasProject and showsOverview, after the selected entry's project came or went.
    void AnnounceProjectState();
    // Asks the commands whose rules read the selected project or the busy state to look again.
    void ReevaluateProjectCommands();
    // Asks the commands whose rules read the selected channel to look again.
    void ReevaluateChannelCommands();
    // Asks the commands whose rules read the selected monitor to look again.
    void ReevaluateMonitorCommands();
    // Runs the open page's password command, or sets the message for a monitor without a user.
    QCoro::Task<> RunPagePasswordAsync(AsyncCommand* (MonitorViewModel::*command)(), const char* noUser);
    // ForgetStorePassword as the body of its command, so that a failure reaches the error line.
    QCoro::Task<> ForgetStorePasswordNowAsync();
    // Makes the page from the store, writes it and opens it.
    QCoro::Task<> WritePreviewAsync(ondrel::OndrelProject project);

    // Shows the channels of the selected project, and starts reading whether their secrets are saved.
    void ShowChannels(const ondrel::OndrelProject& project);
    // Starts reading on the blocking pool whether each listed channel's secret is saved; only the
    // newest read shows its answer.
    void ReadChannelMarks();
    QCoro::Task<> ReadChannelMarksAsync(std::uint64_t read, std::vector<QPointer<ChannelRowViewModel>> rows);
    // The page's callback: keeps a check the page made and shows it on the row its monitor has then,
    // if its project is still the one shown.
    void PageChecked(const QString& path, const std::string& projectPath, const ondrel::OndrelCheck& check);
    // Shows what the store gave for the rows that were read and still show.
    void ShowStore(const std::vector<QPointer<MonitorRowViewModel>>& rows,
                   const std::vector<ondrel::StoredMonitor>& monitors, const StoreView& view, Time now);
    QCoro::Task<> CheckEveryMonitorAsync(ondrel::OndrelProject project);
    QCoro::Task<> RefreshAsync();
    // Writes the new project's file, lists it and selects it.
    QCoro::Task<> SaveNewProjectAsync(NewProject made, std::optional<monitor::WatchedServer> store);
    // Takes the entry off the list file and the list, and selects the first entry left.
    void CloseEntry(ProjectItemViewModel& entry);
    QCoro::Task<> RunProjectTestAsync(ondrel::OndrelProject project);
    // The line the error shows for a failure of the busy wrapper's work, worded for the user.
    [[nodiscard]] static QString FailureText(const std::exception_ptr& failure);
    // The one line of an unexpected failure (see ErrorText), which also goes to the log.
    [[nodiscard]] static std::string ShortText(const std::exception_ptr& failure);
    void ShowFailure(const std::exception_ptr& failure);
    // A command body of the model.
    using Body = QCoro::Task<> (MainViewModel::*)();
    // The command in the slot, made on first use: it runs the body while the condition allows (always
    // without one) and shows the body's failure on the error line.
    AsyncCommand* CommandIn(std::unique_ptr<AsyncCommand>& slot, Body body, std::function<bool()> condition = {});

    OndrelServices& services_;
    Clock clock_;
    ObjectListModel projects_;
    ObjectListModel monitors_;
    ObjectListModel channels_;
    // Counts the reads of the channels' secret marks: an answer shows only while its read is the newest.
    std::uint64_t channelReads_ = 0;
    ObjectListModel alerts_;
    OverviewViewModel overview_;
    MonitorPages pages_;
    // Every check made here in this run, by project file and monitor.
    ChecksMadeHere checksHere_;
    // None from ShowProject until the history store has been read for the shown project.
    std::optional<StoredLinesMap> storedLines_;

    ProjectItemViewModel* selectedProject_ = nullptr;
    MonitorRowViewModel* selectedMonitor_ = nullptr;
    ChannelRowViewModel* selectedChannel_ = nullptr;
    MonitorViewModel* current_ = nullptr;
    bool isEmpty_ = true;
    bool isBusy_ = false;
    QString doing_;
    QString error_;
    QString message_;
    bool showAssistant_ = false;

    std::unique_ptr<AsyncCommand> toggleAssistantCommand_;
    std::unique_ptr<AsyncCommand> showOverviewCommand_;
    std::unique_ptr<AsyncCommand> refreshCommand_;
    std::unique_ptr<AsyncCommand> checkAllCommand_;
    std::unique_ptr<AsyncCommand> checkMonitorCommand_;
    std::unique_ptr<AsyncCommand> newProjectCommand_;
    std::unique_ptr<AsyncCommand> openProjectCommand_;
    std::unique_ptr<AsyncCommand> closeProjectCommand_;
    std::unique_ptr<AsyncCommand> editProjectCommand_;
    std::unique_ptr<AsyncCommand> testProjectCommand_;
    std::unique_ptr<AsyncCommand> saveSecretCommand_;
    std::unique_ptr<AsyncCommand> forgetSecretCommand_;
    std::unique_ptr<AsyncCommand> testAlertCommand_;
    std::unique_ptr<AsyncCommand> saveMonitorPasswordCommand_;
    std::unique_ptr<AsyncCommand> forgetMonitorPasswordCommand_;
    std::unique_ptr<AsyncCommand> forgetStorePasswordCommand_;
    std::unique_ptr<AsyncCommand> previewStatusPageCommand_;
    std::unique_ptr<AsyncCommand> openServiceCommand_;
    // Kept for the program's life, so that a collector run here goes on between openings.
    std::unique_ptr<ServiceViewModel> service_;
    // Last, so that it goes first: its actions read everything above.
    std::unique_ptr<AssistantViewModel> assistant_;
};

}  // namespace wrenhold::desktop
