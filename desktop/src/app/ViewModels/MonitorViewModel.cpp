#include "app/ViewModels/MonitorViewModel.h"

#include "app/Services/OndrelServices.h"
#include "app/Views/OndrelWords.h"
#include "common/Async/DetachedTask.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Async/UnobservedFailure.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Errors/ErrorText.h"
#include "engine/project/OndrelException.h"
#include "monitor/HealthRules.h"
#include "monitor/MonitorException.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "monitor/SqlPasswords.h"

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MonitorViewModel::MonitorViewModel(OndrelServices& services, ondrel::OndrelProject project,
                                   ondrel::OndrelMonitor monitor, CheckCallback checked, Clock clock, QObject* parent)
    : StateItemViewModel(std::nullopt, parent),
      services_(services),
      project_(std::move(project)),
      monitor_(std::move(monitor)),
      checked_(std::move(checked)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      checks_(this),
      locations_(this),
      figures_(this),
      drives_(this),
      hostServices_(this),
      hostProcesses_(this),
      incidents_(this) {
    Show();
}

MonitorViewModel::~MonitorViewModel() = default;

void MonitorViewModel::SetProject(ondrel::OndrelProject project, ondrel::OndrelMonitor monitor) {
    project_ = std::move(project);
    monitor_ = std::move(monitor);
}

QStringList MonitorViewModel::HourChoices() {
    return {QStringLiteral("The last hour"), QStringLiteral("6 hours"), QStringLiteral("24 hours"),
            QStringLiteral("7 days"), QStringLiteral("30 days")};
}

QStringList MonitorViewModel::MaintenanceChoices() {
    return {QStringLiteral("30 minutes"), QStringLiteral("1 hour"), QStringLiteral("2 hours"),
            QStringLiteral("4 hours"), QStringLiteral("8 hours")};
}

void MonitorViewModel::Show() {
    SetMaintenanceNote(Text(MaintenanceWords(monitor_, project_.Maintenance.Items(), Now(), HasStore())));
    details_ = DetailsOf(monitor_, project_);
    emit detailsChanged();
    emit propertyChanged(QStringLiteral("details"));
    // The keyring may wait for seconds: until it answers, the page says the secret is not saved.
    const std::uint64_t read = ++passwordReads_;
    SetPasswordSaved(false);
    if (monitor_.User) RunDetached(ReadPasswordSavedAsync(read), "Reading whether a monitor's password is saved");
    ShowAgent();
    ShowMissingOndrel();

    for (const char* name : {"name", "kind", "where", "group", "schedule", "isHeartbeat", "heartbeatAddress",
                             "shellLine", "powerShellLine", "failLine", "listenerProblem", "isHost", "listenerAddress",
                             "agentAddress", "tokenHashText", "hasUser", "passwordText", "hasStore"}) {
        emit propertyChanged(QString::fromLatin1(name));
    }
    emit shown();
    emit passwordSavedChanged();  // the sentence also names the user and the kind of secret
    // Every command whose rule reads the project or the monitor (its store, its kind, its user)
    // looks again, so that a re-read file that adds or drops the store turns them on or off at once.
    for (const std::unique_ptr<AsyncCommand>* command :
         {&savePasswordCommand_, &forgetPasswordCommand_, &readHistoryCommand_, &readReportsCommand_,
          &startMaintenanceCommand_, &newIncidentCommand_}) {
        if (*command) (*command)->notifyCanExecuteChanged();
    }
}

void MonitorViewModel::ShowCheck(const ondrel::OndrelCheck& check) {
    checkHere_ = check;
    std::unique_ptr<CheckRowViewModel> made = CheckRowViewModel::Of(check);
    CheckRowViewModel* row = made.get();
    checks_.Prepend(std::move(made));
    SetLatest(row);
    SetState(check.State);
    SetHasHistory();
    AnnounceChecks();
    ShowChart();
    if (!HasStore()) ShowLocalOndrel();
}

QCoro::Task<> MonitorViewModel::ChangeAsync(QString doing, Work work) {
    ++busyRuns_;
    SetIsBusy(true);
    SetDoing(std::move(doing));
    SetError({});
    SetMessage({});
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) ShowFailure(failure);
    // A read that overtook this run may still be running: the page stays busy until it ends.
    if (--busyRuns_ > 0) co_return;
    SetIsBusy(false);
    SetDoing({});
}

void MonitorViewModel::ShowFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const monitor::SqlPasswordRequiredException& password) {
        const QString who = Text(password.UserName()) + QStringLiteral(" on ") + Text(password.Server());
        SetError(password.WasRefused() ? QStringLiteral("SQL Server refused the password for ") + who +
                                             QStringLiteral(". Read again to type it.")
                                       : QStringLiteral("The password for ") + who +
                                             QStringLiteral(" is needed. Read again to type it."));
    } catch (const ondrel::OndrelException& known) {
        SetError(QString::fromUtf8(known.what()));
    } catch (const monitor::MonitorException& known) {
        SetError(QString::fromUtf8(known.what()));
    } catch (const std::exception& other) {
        SetError(Text(ErrorText::Short(other)));
    } catch (...) {
        // Nothing a page could word; crash handling hears of it.
        ReportUnobservedFailure("A monitor page's command", failure);
    }
}

// The commands.

std::unique_ptr<AsyncCommand> MonitorViewModel::MakeCommand(std::function<QCoro::Task<>()> action,
                                                            std::function<bool()> condition) {
    return std::make_unique<AsyncCommand>(
        std::move(action), [this](const std::exception_ptr& failure) { ShowFailure(failure); }, std::move(condition));
}

AsyncCommand* MonitorViewModel::CheckNowCommand() {
    if (!checkNowCommand_) {
        checkNowCommand_ = MakeCommand([this] { return CheckNowAsync(); }, [this] { return !isBusy_; });
    }
    return checkNowCommand_.get();
}

AsyncCommand* MonitorViewModel::ReadHistoryCommand() {
    if (!readHistoryCommand_) {
        readHistoryCommand_ =
            MakeCommand([this] { return ReadHistoryAsync(); }, [this] { return !isBusy_ && HasStore(); });
    }
    return readHistoryCommand_.get();
}

AsyncCommand* MonitorViewModel::ReadReportsCommand() {
    if (!readReportsCommand_) {
        readReportsCommand_ =
            MakeCommand([this] { return ReadReportsAsync(); }, [this] { return !isBusy_ && HasStore() && IsHost(); });
    }
    return readReportsCommand_.get();
}

void MonitorViewModel::ReevaluateBusyCommands() {
    for (const std::unique_ptr<AsyncCommand>* command :
         {&checkNowCommand_, &readHistoryCommand_, &readReportsCommand_, &startMaintenanceCommand_,
          &endMaintenanceCommand_, &newIncidentCommand_, &addIncidentNoteCommand_}) {
        if (*command) (*command)->notifyCanExecuteChanged();
    }
}

QCoro::Task<> MonitorViewModel::CheckNowAsync() {
    Work work = [this] { return CheckNowWorkAsync(); };
    co_await ChangeAsync(QStringLiteral("Checking ") + Name(), std::move(work));
}

QCoro::Task<> MonitorViewModel::CheckNowWorkAsync() {
    const OndrelServices::CheckFunction check = services_.ProbeFor(project_);
    // The probe reads the monitor while it runs: it gets a copy that lives as long as this frame.
    const ondrel::OndrelMonitor monitor = monitor_;
    const ondrel::OndrelCheck result = co_await RunOnRuntimeAsync(*this, services_.Runtime(), check(monitor, {}), {});
    ShowCheck(result);
    if (checked_) checked_(result);
    const QString name = Text(monitor.Name);
    if (result.State == monitor::HealthState::Ok) {
        SetMessage(name + QStringLiteral(" is fine: ") + Text(result.Summary));
    } else {
        SetError(name + QStringLiteral(" is ") + Text(OndrelWords::State(result.State)) + QStringLiteral(": ") +
                 Text(result.Summary));
    }
}

void MonitorViewModel::OnHistoryHoursChanged() {
    // A read of the old span that still runs is overtaken at once by a read of the new one.
    const bool overtaking = newestRead_.has_value();
    if (!HasStore() || !(overtaking || ReadHistoryCommand()->canExecute())) return;
    const monitor::WatchedServer& store = *project_.Store;
    if (store.SignIn == monitor::MonitorSignIn::SqlLogin &&
        !services_.SqlPasswords().Get(store.Target.Server, store.Target.UserName.value_or(std::string()))) {
        return;  // a change of span never asks for a password
    }
    if (!overtaking) {
        ReadHistoryCommand()->execute();
        return;
    }
    Work work = [this, project = project_] { return ReadHistoryCoreAsync(project); };
    RunDetached(ChangeAsync(QStringLiteral("Reading the history"), std::move(work)), "Reading a monitor's history");
}

QCoro::Task<bool> MonitorViewModel::EnsureStorePasswordAsync() {
    std::vector<monitor::WatchedServer> servers(1, *project_.Store);
    return services_.EnsurePasswordsAsync(std::move(servers), std::nullopt);
}

std::optional<SqlLogin> MonitorViewModel::StorePasswordToAsk() const {
    if (!project_.Store) return std::nullopt;
    return services_.PasswordToAsk({*project_.Store});
}

// What comes from the project and the monitor.

QString MonitorViewModel::Name() const { return Text(monitor_.Name); }

QString MonitorViewModel::Kind() const { return Text(OndrelWords::Kind(monitor_.Kind)); }

QString MonitorViewModel::Where() const { return Text(OndrelWords::Where(monitor_)); }

QString MonitorViewModel::Group() const { return Text(monitor_.Group.value_or(std::string())); }

QString MonitorViewModel::Schedule() const {
    const std::string every = OndrelWords::Every(monitor_, project_.Settings);
    if (IsHost()) {
        return Text("Reports every minute, " + monitor::HealthRules::Plural(monitor_.GraceMinutes, "minute") +
                    " grace, judged " + every);
    }
    std::string sentence =
        "Checked " + every + ", " + monitor::HealthRules::Plural(monitor_.TimeoutSeconds, "second") + " timeout";
    if (monitor_.SlowMs > 0) sentence += ", slow past " + ondrel::OndrelCheck::Milliseconds(monitor_.SlowMs);
    return Text(sentence);
}

std::size_t MonitorViewModel::SpanIndex() const {
    return static_cast<std::size_t>(std::clamp(historyHours_, 0, static_cast<int>(Hours.size()) - 1));
}

// The observable properties.

void MonitorViewModel::SetHistoryHours(int index) {
    if (Change(historyHours_, index, &MonitorViewModel::historyHoursChanged, {QStringLiteral("historyHours")})) {
        OnHistoryHoursChanged();
    }
}

void MonitorViewModel::SetMaintenanceLength(int index) {
    Change(maintenanceLength_, index, &MonitorViewModel::maintenanceLengthChanged,
           {QStringLiteral("maintenanceLength")});
}

void MonitorViewModel::SetLatest(CheckRowViewModel* row) {
    if (latest_.data() == row) return;
    ChangeAnnounced(*this, {QStringLiteral("latest"), QStringLiteral("hasLatest")}, [&] {
        latest_ = row;
        emit latestChanged();
    });
}

void MonitorViewModel::SetChart(QList<QPointF> points, QString note) {
    Change(chartPoints_, std::move(points), &MonitorViewModel::chartPointsChanged,
           {QStringLiteral("chartPoints"), QStringLiteral("hasChart")});
    Change(chartNote_, std::move(note), &MonitorViewModel::chartNoteChanged, {QStringLiteral("chartNote")});
}

void MonitorViewModel::SetOndrel(const QString& day, const QString& dayNote, const QString& month,
                                 const QString& monthNote) {
    Change(ondrelDay_, day, &MonitorViewModel::ondrelDayChanged, {QStringLiteral("ondrelDay")});
    Change(ondrelDayNote_, dayNote, &MonitorViewModel::ondrelDayNoteChanged, {QStringLiteral("ondrelDayNote")});
    Change(ondrelMonth_, month, &MonitorViewModel::ondrelMonthChanged, {QStringLiteral("ondrelMonth")});
    Change(ondrelMonthNote_, monthNote, &MonitorViewModel::ondrelMonthNoteChanged, {QStringLiteral("ondrelMonthNote")});
}

void MonitorViewModel::SetIsBusy(bool busy) {
    if (Change(isBusy_, busy, &MonitorViewModel::isBusyChanged, {QStringLiteral("isBusy")})) {
        ReevaluateBusyCommands();
    }
}

void MonitorViewModel::SetDoing(QString doing) {
    Change(doing_, std::move(doing), &MonitorViewModel::doingChanged, {QStringLiteral("doing")});
}

void MonitorViewModel::SetError(QString error) {
    Change(error_, std::move(error), &MonitorViewModel::errorChanged, {QStringLiteral("error"), QStringLiteral("hasError")});
}

void MonitorViewModel::SetMessage(QString message) {
    Change(message_, std::move(message), &MonitorViewModel::messageChanged, {QStringLiteral("message")});
}

void MonitorViewModel::SetMaintenanceNote(QString note) {
    Change(maintenanceNote_, std::move(note), &MonitorViewModel::maintenanceNoteChanged,
           {QStringLiteral("maintenanceNote")});
}

void MonitorViewModel::SetStartedWindow(std::optional<ondrel::MaintenanceWindow> window) {
    if (Change(startedWindow_, std::move(window), &MonitorViewModel::startedWindowChanged,
               {QStringLiteral("startedWindow"), QStringLiteral("hasStartedWindow")}) &&
        endMaintenanceCommand_) {
        endMaintenanceCommand_->notifyCanExecuteChanged();
    }
}

void MonitorViewModel::SetIncidentsNote(QString note) {
    Change(incidentsNote_, std::move(note), &MonitorViewModel::incidentsNoteChanged, {QStringLiteral("incidentsNote")});
}

void MonitorViewModel::SetOpenIncident(std::optional<ondrel::OndrelIncident> incident) {
    if (Change(openIncident_, std::move(incident), &MonitorViewModel::openIncidentChanged,
               {QStringLiteral("openIncident")}) &&
        addIncidentNoteCommand_) {
        addIncidentNoteCommand_->notifyCanExecuteChanged();
    }
}

void MonitorViewModel::SetHasHistory() {
    Change(hasHistory_, true, &MonitorViewModel::hasHistoryChanged,
           {QStringLiteral("hasHistory"), QStringLiteral("noChecks")});
}

void MonitorViewModel::SetReportsNote(QString note) {
    Change(reportsNote_, std::move(note), &MonitorViewModel::reportsNoteChanged, {QStringLiteral("reportsNote")});
}

void MonitorViewModel::AnnounceEvents() {
    emit eventsChanged();
    emit propertyChanged(QStringLiteral("hasEvents"));
    emit propertyChanged(QStringLiteral("noEvents"));
}

void MonitorViewModel::AnnounceChecks() {
    emit hasHistoryChanged();
    emit propertyChanged(QStringLiteral("noChecks"));
}

}  // namespace wrenhold::desktop
