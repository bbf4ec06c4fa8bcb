#pragma once

#include "app/Services/DialogRecords.h"
#include "app/Services/SqlLogin.h"
#include "common/ViewModels/AnnouncedChange.h"
#include "app/ViewModels/CheckRowViewModel.h"
#include "app/ViewModels/DetailRowViewModel.h"
#include "app/ViewModels/EventRowViewModel.h"
#include "app/ViewModels/HostInstall.h"
#include "common/ViewModels/ObjectListModel.h"
#include "app/ViewModels/StateItemViewModel.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/CancelToken.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelProject.h"
#include "engine/status/MaintenanceWindow.h"
#include "engine/status/OndrelIncident.h"
#include "engine/store/StoredReport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::ondrel {
struct StoredCheck;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

class AsyncCommand;
class OndrelServices;

// The page of one monitor, shown on the right of the main window while the monitor is selected: its
// state and latest check, the checks and response chart of a chosen span, its availability, its host
// reports, the lines that set up heartbeats and agents, its maintenance and incidents, its settings in
// words and its saved password, with the page's commands. The main window's model makes one page per
// monitor, keeps it while the project is open, and hands it new checks and a re-read project.
//
// UI thread only. A command's store and check work runs inside ChangeAsync, which shows it as busy and
// words its failure on the error line; nothing the page does lets an exception leave it.
class MonitorViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A monitor page comes from the main window's model.")

    Q_PROPERTY(QStringList hourChoices READ HourChoices CONSTANT)
    Q_PROPERTY(QStringList maintenanceChoices READ MaintenanceChoices CONSTANT)

    Q_PROPERTY(wrenhold::desktop::ObjectListModel* checks READ Checks CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* locations READ Locations CONSTANT)
    Q_PROPERTY(QVariantList details READ DetailList NOTIFY detailsChanged)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* figures READ Figures CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* drives READ Drives CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* hostServices READ HostServices CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* hostProcesses READ HostProcesses CONSTANT)
    Q_PROPERTY(QVariantList hostEvents READ HostEventList NOTIFY eventsChanged)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* incidents READ Incidents CONSTANT)

    Q_PROPERTY(int historyHours READ HistoryHours WRITE SetHistoryHours NOTIFY historyHoursChanged)
    Q_PROPERTY(int maintenanceLength READ MaintenanceLength WRITE SetMaintenanceLength NOTIFY maintenanceLengthChanged)
    Q_PROPERTY(wrenhold::desktop::CheckRowViewModel* latest READ Latest NOTIFY latestChanged)
    Q_PROPERTY(bool hasLatest READ HasLatest NOTIFY latestChanged)
    Q_PROPERTY(QList<QPointF> chartPoints READ ChartPoints NOTIFY chartPointsChanged)
    Q_PROPERTY(bool hasChart READ HasChart NOTIFY chartPointsChanged)
    Q_PROPERTY(QString chartNote READ ChartNote NOTIFY chartNoteChanged)
    Q_PROPERTY(QString ondrelDay READ OndrelDay NOTIFY ondrelDayChanged)
    Q_PROPERTY(QString ondrelMonth READ OndrelMonth NOTIFY ondrelMonthChanged)
    Q_PROPERTY(QString ondrelDayNote READ OndrelDayNote NOTIFY ondrelDayNoteChanged)
    Q_PROPERTY(QString ondrelMonthNote READ OndrelMonthNote NOTIFY ondrelMonthNoteChanged)
    Q_PROPERTY(bool hasReport READ HasReport NOTIFY latestReportChanged)
    Q_PROPERTY(bool hasReports READ HasReports NOTIFY hasReportsChanged)
    Q_PROPERTY(QString reportHostLine READ ReportHostLine NOTIFY reportHostLineChanged)
    Q_PROPERTY(QString reportWhen READ ReportWhen NOTIFY reportWhenChanged)
    Q_PROPERTY(QList<QPointF> cpuPoints READ CpuPoints NOTIFY cpuPointsChanged)
    Q_PROPERTY(bool hasCpuChart READ HasCpuChart NOTIFY cpuPointsChanged)
    Q_PROPERTY(QList<QPointF> memoryPoints READ MemoryPoints NOTIFY memoryPointsChanged)
    Q_PROPERTY(bool hasMemoryChart READ HasMemoryChart NOTIFY memoryPointsChanged)
    Q_PROPERTY(QList<QPointF> diskPoints READ DiskPoints NOTIFY diskPointsChanged)
    Q_PROPERTY(bool hasDiskChart READ HasDiskChart NOTIFY diskPointsChanged)
    Q_PROPERTY(QString cpuNote READ CpuNote NOTIFY cpuNoteChanged)
    Q_PROPERTY(QString memoryNote READ MemoryNote NOTIFY memoryNoteChanged)
    Q_PROPERTY(QString diskNote READ DiskNote NOTIFY diskNoteChanged)
    Q_PROPERTY(QString reportsNote READ ReportsNote NOTIFY reportsNoteChanged)
    Q_PROPERTY(bool hasEvents READ HasEvents NOTIFY eventsChanged)
    Q_PROPERTY(bool noEvents READ NoEvents NOTIFY eventsChanged)
    Q_PROPERTY(QString fingerprint READ Fingerprint NOTIFY fingerprintChanged)
    Q_PROPERTY(bool hasFingerprint READ HasFingerprint NOTIFY fingerprintChanged)
    Q_PROPERTY(QString fingerprintNote READ FingerprintNote NOTIFY fingerprintNoteChanged)
    Q_PROPERTY(QString windowsInstallLine READ WindowsInstallLine NOTIFY windowsInstallLineChanged)
    Q_PROPERTY(QString linuxInstallLine READ LinuxInstallLine NOTIFY linuxInstallLineChanged)
    Q_PROPERTY(QString commandInstallLine READ CommandInstallLine NOTIFY commandInstallLineChanged)
    Q_PROPERTY(QString madeTokenHash READ MadeTokenHash NOTIFY madeTokenHashChanged)
    Q_PROPERTY(bool hasMadeToken READ HasMadeToken NOTIFY madeTokenHashChanged)
    Q_PROPERTY(bool passwordSaved READ PasswordSaved NOTIFY passwordSavedChanged)
    Q_PROPERTY(QString passwordText READ PasswordText NOTIFY passwordSavedChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString doing READ Doing NOTIFY doingChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY errorChanged)
    Q_PROPERTY(QString message READ Message NOTIFY messageChanged)
    Q_PROPERTY(QString maintenanceNote READ MaintenanceNote NOTIFY maintenanceNoteChanged)
    Q_PROPERTY(bool hasStartedWindow READ HasStartedWindow NOTIFY startedWindowChanged)
    Q_PROPERTY(QString incidentsNote READ IncidentsNote NOTIFY incidentsNoteChanged)
    Q_PROPERTY(bool hasIncidents READ HasIncidents NOTIFY incidentsChanged)
    Q_PROPERTY(bool hasHistory READ HasHistory NOTIFY hasHistoryChanged)
    Q_PROPERTY(bool noChecks READ NoChecks NOTIFY hasHistoryChanged)

    // What comes from the project and the monitor; announced by Show.
    Q_PROPERTY(QString name READ Name NOTIFY shown)
    Q_PROPERTY(QString kind READ Kind NOTIFY shown)
    Q_PROPERTY(QString where READ Where NOTIFY shown)
    Q_PROPERTY(QString group READ Group NOTIFY shown)
    Q_PROPERTY(QString schedule READ Schedule NOTIFY shown)
    Q_PROPERTY(bool isHeartbeat READ IsHeartbeat NOTIFY shown)
    Q_PROPERTY(bool isHost READ IsHost NOTIFY shown)
    Q_PROPERTY(bool hasUser READ HasUser NOTIFY shown)
    Q_PROPERTY(bool hasStore READ HasStore NOTIFY shown)
    Q_PROPERTY(QString heartbeatAddress READ HeartbeatAddress NOTIFY shown)
    Q_PROPERTY(QString shellLine READ ShellLine NOTIFY shown)
    Q_PROPERTY(QString powerShellLine READ PowerShellLine NOTIFY shown)
    Q_PROPERTY(QString failLine READ FailLine NOTIFY shown)
    Q_PROPERTY(QString listenerProblem READ ListenerProblem NOTIFY shown)
    Q_PROPERTY(QString listenerAddress READ ListenerAddress NOTIFY shown)
    Q_PROPERTY(QString agentAddress READ AgentAddress NOTIFY shown)
    Q_PROPERTY(QString tokenHashText READ TokenHashText NOTIFY shown)

    Q_PROPERTY(wrenhold::desktop::AsyncCommand* checkNowCommand READ CheckNowCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* readHistoryCommand READ ReadHistoryCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* readReportsCommand READ ReadReportsCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* startMaintenanceCommand READ StartMaintenanceCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* endMaintenanceCommand READ EndMaintenanceCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* newIncidentCommand READ NewIncidentCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* addIncidentNoteCommand READ AddIncidentNoteCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* copyLineCommand READ CopyLineCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* makeTokenCommand READ MakeTokenCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* copyAddressCommand READ CopyAddressCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* savePasswordCommand READ SavePasswordCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* forgetPasswordCommand READ ForgetPasswordCommand CONSTANT)

public:
    using Time = std::chrono::system_clock::time_point;
    // Called with every check this page makes.
    using CheckCallback = std::function<void(const ondrel::OndrelCheck&)>;
    // The current UTC time.
    using Clock = std::function<Time()>;
    // The work a busy wrapper runs.
    using Work = std::function<QCoro::Task<>()>;

    // The spans of the history, in hours, and the lengths of a maintenance window, in minutes, that
    // the choices' indexes stand for.
    static constexpr std::array<int, 5> Hours{1, 6, 24, 168, 720};
    static constexpr std::array<int, 5> Minutes{30, 60, 120, 240, 480};
    // The most stored checks one history read shows, and the most host reports.
    static constexpr std::int32_t MostChecks = 500;
    static constexpr std::int32_t MostReports = 2000;
    // The most event-log lines the host section shows.
    static constexpr std::size_t MostEvents = 20;

    // Reads nothing from the history store; runs Show. Without a clock the page takes the system's.
    MonitorViewModel(OndrelServices& services, ondrel::OndrelProject project, ondrel::OndrelMonitor monitor,
                     CheckCallback checked, Clock clock = {}, QObject* parent = nullptr);
    ~MonitorViewModel() override;

    [[nodiscard]] const ondrel::OndrelProject& Project() const noexcept { return project_; }
    [[nodiscard]] const ondrel::OndrelMonitor& Monitor() const noexcept { return monitor_; }
    // Takes a re-read project and its monitor, both together; the caller runs Show after.
    void SetProject(ondrel::OndrelProject project, ondrel::OndrelMonitor monitor);

    // Re-derives everything that comes from the project and the monitor.
    void Show();
    // Shows a check made here or elsewhere on this computer at the top of the checks.
    void ShowCheck(const ondrel::OndrelCheck& check);
    // The last check made on this computer that the page was shown; none before any.
    [[nodiscard]] const std::optional<ondrel::OndrelCheck>& CheckHere() const noexcept { return checkHere_; }
    // The busy wrapper: shows the page busy with `doing` while the work runs, and words its failure on
    // the error line; no failure leaves it.
    QCoro::Task<> ChangeAsync(QString doing, Work work);

    [[nodiscard]] static QStringList HourChoices();
    [[nodiscard]] static QStringList MaintenanceChoices();

    [[nodiscard]] ObjectListModel* Checks() noexcept { return &checks_; }
    [[nodiscard]] ObjectListModel* Locations() noexcept { return &locations_; }
    [[nodiscard]] const std::vector<DetailRowViewModel>& Details() const noexcept { return details_; }
    [[nodiscard]] QVariantList DetailList() const { return DetailRowViewModel::ToList(details_); }
    [[nodiscard]] ObjectListModel* Figures() noexcept { return &figures_; }
    [[nodiscard]] ObjectListModel* Drives() noexcept { return &drives_; }
    [[nodiscard]] ObjectListModel* HostServices() noexcept { return &hostServices_; }
    [[nodiscard]] ObjectListModel* HostProcesses() noexcept { return &hostProcesses_; }
    [[nodiscard]] const std::vector<EventRowViewModel>& HostEvents() const noexcept { return hostEvents_; }
    [[nodiscard]] QVariantList HostEventList() const;
    [[nodiscard]] ObjectListModel* Incidents() noexcept { return &incidents_; }

    [[nodiscard]] int HistoryHours() const noexcept { return historyHours_; }
    // Reads the history of the new span when it can without asking for anything.
    void SetHistoryHours(int index);
    [[nodiscard]] int MaintenanceLength() const noexcept { return maintenanceLength_; }
    void SetMaintenanceLength(int index);
    [[nodiscard]] CheckRowViewModel* Latest() const noexcept { return latest_; }
    [[nodiscard]] bool HasLatest() const noexcept { return latest_ != nullptr; }
    [[nodiscard]] const QList<QPointF>& ChartPoints() const noexcept { return chartPoints_; }
    [[nodiscard]] bool HasChart() const noexcept { return chartPoints_.size() > 1; }
    [[nodiscard]] QString ChartNote() const { return chartNote_; }
    [[nodiscard]] QString OndrelDay() const { return ondrelDay_; }
    [[nodiscard]] QString OndrelMonth() const { return ondrelMonth_; }
    [[nodiscard]] QString OndrelDayNote() const { return ondrelDayNote_; }
    [[nodiscard]] QString OndrelMonthNote() const { return ondrelMonthNote_; }
    [[nodiscard]] const std::optional<ondrel::StoredReport>& LatestReport() const noexcept { return latestReport_; }
    [[nodiscard]] bool HasReport() const noexcept { return latestReport_.has_value(); }
    [[nodiscard]] bool HasReports() const noexcept { return hasReports_; }
    [[nodiscard]] QString ReportHostLine() const { return reportHostLine_; }
    [[nodiscard]] QString ReportWhen() const { return reportWhen_; }
    [[nodiscard]] const QList<QPointF>& CpuPoints() const noexcept { return cpuPoints_; }
    [[nodiscard]] bool HasCpuChart() const noexcept { return cpuPoints_.size() > 1; }
    [[nodiscard]] const QList<QPointF>& MemoryPoints() const noexcept { return memoryPoints_; }
    [[nodiscard]] bool HasMemoryChart() const noexcept { return memoryPoints_.size() > 1; }
    [[nodiscard]] const QList<QPointF>& DiskPoints() const noexcept { return diskPoints_; }
    [[nodiscard]] bool HasDiskChart() const noexcept { return diskPoints_.size() > 1; }
    [[nodiscard]] QString CpuNote() const { return cpuNote_; }
    [[nodiscard]] QString MemoryNote() const { return memoryNote_; }
    [[nodiscard]] QString DiskNote() const { return diskNote_; }
    [[nodiscard]] QString ReportsNote() const { return reportsNote_; }
    [[nodiscard]] bool HasEvents() const noexcept { return !hostEvents_.empty(); }
    [[nodiscard]] bool NoEvents() const noexcept { return latestReport_.has_value() && hostEvents_.empty(); }
    // Null for none.
    [[nodiscard]] QString Fingerprint() const { return fingerprint_; }
    [[nodiscard]] bool HasFingerprint() const noexcept { return !fingerprint_.isNull(); }
    [[nodiscard]] QString FingerprintNote() const { return fingerprintNote_; }
    [[nodiscard]] QString WindowsInstallLine() const { return windowsInstallLine_; }
    [[nodiscard]] QString LinuxInstallLine() const { return linuxInstallLine_; }
    [[nodiscard]] QString CommandInstallLine() const { return commandInstallLine_; }
    // Null for none.
    [[nodiscard]] QString MadeTokenHash() const { return madeTokenHash_; }
    [[nodiscard]] bool HasMadeToken() const noexcept { return !madeTokenHash_.isNull(); }
    [[nodiscard]] bool PasswordSaved() const noexcept { return passwordSaved_; }
    // Whether the monitor's password or private key is saved, in a sentence; empty without a user.
    [[nodiscard]] QString PasswordText() const;
    [[nodiscard]] bool IsBusy() const noexcept { return isBusy_; }
    // Null for none, as are the error and the message.
    [[nodiscard]] QString Doing() const { return doing_; }
    [[nodiscard]] QString Error() const { return error_; }
    // Whether there is an error text, an empty one too: QML reads a null text as an empty one.
    [[nodiscard]] bool HasError() const noexcept { return !error_.isNull(); }
    [[nodiscard]] QString Message() const { return message_; }
    [[nodiscard]] QString MaintenanceNote() const { return maintenanceNote_; }
    [[nodiscard]] const std::optional<ondrel::MaintenanceWindow>& StartedWindow() const noexcept {
        return startedWindow_;
    }
    [[nodiscard]] bool HasStartedWindow() const noexcept { return startedWindow_.has_value(); }
    [[nodiscard]] QString IncidentsNote() const { return incidentsNote_; }
    [[nodiscard]] const std::optional<ondrel::OndrelIncident>& OpenIncident() const noexcept { return openIncident_; }
    [[nodiscard]] bool HasIncidents() const noexcept { return !incidents_.empty(); }
    [[nodiscard]] bool HasHistory() const noexcept { return hasHistory_; }
    [[nodiscard]] bool NoChecks() const noexcept { return hasHistory_ && checks_.empty(); }

    [[nodiscard]] QString Name() const;
    [[nodiscard]] QString Kind() const;
    [[nodiscard]] QString Where() const;
    // Empty without a group.
    [[nodiscard]] QString Group() const;
    // How and how often the monitor is checked, in one sentence.
    [[nodiscard]] QString Schedule() const;
    [[nodiscard]] bool IsHeartbeat() const noexcept { return monitor_.Kind == ondrel::OndrelKind::Heartbeat; }
    [[nodiscard]] bool IsHost() const noexcept { return monitor_.Kind == ondrel::OndrelKind::Host; }
    [[nodiscard]] bool HasStore() const noexcept { return project_.Store.has_value(); }
    [[nodiscard]] bool HasUser() const noexcept { return monitor_.User.has_value(); }
    // The SQL login of the history store whose password a read would ask the user for; none when a
    // read would ask nothing (no store, a sign-in without a password, or the password is known).
    [[nodiscard]] std::optional<SqlLogin> StorePasswordToAsk() const;
    // The heartbeat's lines; null for a monitor that is no heartbeat or has no token. The lines that
    // call it are null too when the listener address cannot go on a command line.
    [[nodiscard]] QString HeartbeatAddress() const;
    [[nodiscard]] QString ShellLine() const;
    [[nodiscard]] QString PowerShellLine() const;
    // Why the listener address cannot go on a command line, so that no line calls it; empty when it can.
    [[nodiscard]] QString ListenerProblem() const;
    [[nodiscard]] QString FailLine() const;
    [[nodiscard]] QString ListenerAddress() const;
    // Null for a monitor that is no host.
    [[nodiscard]] QString AgentAddress() const;
    [[nodiscard]] QString TokenHashText() const;
    // The agent install record this host page last read (its listener certificate is read off the Qt
    // thread on every show); none for a monitor that is no host and before the first reading ends.
    [[nodiscard]] const std::optional<HostInstall>& Install() const noexcept { return install_; }

    // The listener certificate's fingerprint, or why it could not be read.
    using FingerprintReading = std::pair<std::optional<std::string>, std::optional<std::string>>;
    // Reads the certificate file at `path`: only a regular file of at most 64 KiB, its first PEM
    // certificate. Blocking (it reads the file): runs on the runtime's pool.
    [[nodiscard]] static FingerprintReading FingerprintOf(const std::string& path, const core::CancelToken& token);
    // The agent install lines of a listener address and its certificate's reading.
    [[nodiscard]] static HostInstall InstallOf(std::string listenerAddress, FingerprintReading fingerprint);
    // The install record of a listener, its certificate (when it has one) read off the Qt thread; the
    // receiver is the view model that awaits, which the reading does not outlive.
    [[nodiscard]] static QCoro::Task<HostInstall> InstallOfAsync(QObject& receiver, core::Runtime& runtime,
                                                                 std::string listenerAddress,
                                                                 std::optional<std::string> certificatePath);

    // Each made on its first read and kept.
    [[nodiscard]] AsyncCommand* CheckNowCommand();
    [[nodiscard]] AsyncCommand* ReadHistoryCommand();
    [[nodiscard]] AsyncCommand* ReadReportsCommand();
    [[nodiscard]] AsyncCommand* StartMaintenanceCommand();
    [[nodiscard]] AsyncCommand* EndMaintenanceCommand();
    [[nodiscard]] AsyncCommand* NewIncidentCommand();
    [[nodiscard]] AsyncCommand* AddIncidentNoteCommand();
    [[nodiscard]] AsyncCommand* CopyLineCommand();
    [[nodiscard]] AsyncCommand* MakeTokenCommand();
    [[nodiscard]] AsyncCommand* CopyAddressCommand();
    [[nodiscard]] AsyncCommand* SavePasswordCommand();
    [[nodiscard]] AsyncCommand* ForgetPasswordCommand();

    // The command bodies.
    QCoro::Task<> CheckNowAsync();
    QCoro::Task<> ReadHistoryAsync();
    // The history read itself, run inside the busy wrapper by the commands that change the store. It
    // is the page's newest read (see ReadNewestAsync).
    QCoro::Task<> ReadHistoryCoreAsync(ondrel::OndrelProject project);

    QCoro::Task<> ReadReportsAsync();
    // The host-report read itself, run inside the busy wrapper as part of a newest read; shows
    // nothing once the token is cancelled.
    QCoro::Task<> ReadReportsCoreAsync(ondrel::OndrelProject project, core::CancelToken token);
    // Shows the host reports read (newest first): charts, figure tiles, drives, services, processes and
    // the newest event-log lines.
    void ShowReports(const std::vector<ondrel::StoredReport>& reports, Time now);
    // "3% to 97% in use, 42% last"; empty without values. The values are in time order.
    [[nodiscard]] static QString RangeNote(const std::vector<double>& values, const QString& label);

    QCoro::Task<> MakeTokenAsync();
    // Copies the install line the user chose; an empty line copies nothing.
    QCoro::Task<> CopyLineAsync(QString line);
    QCoro::Task<> CopyAddressAsync();

    // Fills the agent lines of a host monitor once its listener certificate has been read.
    void ShowAgent();
    // Reads the install record for ShowAgent; `read` is the number of its show.
    QCoro::Task<> ReadAgentAsync(std::size_t read);
    void ShowInstall(HostInstall install);

    // Asks for the monitor's password, or picks its key file, and saves it in the system's store.
    QCoro::Task<> SavePasswordAsync();
    QCoro::Task<> SaveKeyAsync(ondrel::OndrelMonitor monitor);
    QCoro::Task<> ForgetPasswordAsync();
    // The monitor's settings in words, one row each.
    [[nodiscard]] static std::vector<DetailRowViewModel> DetailsOf(const ondrel::OndrelMonitor& monitor,
                                                                   const ondrel::OndrelProject& project);

    // Redraws the response chart and its note from the checks.
    void ShowChart();
    // Shows the availability of the checks made here, for a page without a history store.
    void ShowLocalOndrel();
    // While no figures are shown, says why: the project has no history store, the store has not
    // been read yet, or its read failed (the error line says why).
    void ShowMissingOndrel();

    // The maintenance sentence of the monitor over the windows at `now`; `hasStore` chooses the hint.
    [[nodiscard]] static std::string MaintenanceWords(const ondrel::OndrelMonitor& monitor,
                                                      const std::vector<ondrel::MaintenanceWindow>& windows, Time now,
                                                      bool hasStore);
    QCoro::Task<> StartMaintenanceAsync();
    QCoro::Task<> EndMaintenanceAsync();
    QCoro::Task<> NewIncidentAsync();
    QCoro::Task<> AddIncidentNoteAsync();

    // Shows the incidents read (newest first) that are about this monitor.
    void ShowIncidents(const std::vector<ondrel::OndrelIncident>& incidents, Time now);

signals:
    void detailsChanged();
    void historyHoursChanged();
    void maintenanceLengthChanged();
    void latestChanged();
    void chartPointsChanged();
    void chartNoteChanged();
    void ondrelDayChanged();
    void ondrelMonthChanged();
    void ondrelDayNoteChanged();
    void ondrelMonthNoteChanged();
    void latestReportChanged();
    void hasReportsChanged();
    void reportHostLineChanged();
    void reportWhenChanged();
    void cpuPointsChanged();
    void memoryPointsChanged();
    void diskPointsChanged();
    void cpuNoteChanged();
    void memoryNoteChanged();
    void diskNoteChanged();
    void reportsNoteChanged();
    void eventsChanged();
    void fingerprintChanged();
    void fingerprintNoteChanged();
    void windowsInstallLineChanged();
    void linuxInstallLineChanged();
    void commandInstallLineChanged();
    void madeTokenHashChanged();
    void passwordSavedChanged();
    void isBusyChanged();
    void doingChanged();
    void errorChanged();
    void messageChanged();
    void maintenanceNoteChanged();
    void startedWindowChanged();
    void incidentsNoteChanged();
    void incidentsChanged();
    void hasHistoryChanged();
    void openIncidentChanged();
    void shown();

private:
    // Whether a field already holds the value. A null text (none) differs from an empty one.
    template <typename T, typename U>
    static bool Same(const T& field, const U& value) {
        if constexpr (std::is_same_v<T, QString> && std::is_same_v<U, QString>) {
            if (field.isNull() != value.isNull()) return false;
        }
        return field == value;
    }

    // Sets the field when the value differs: announces each named property as changing, stores the
    // value and raises `notify`, then announces them as changed. Gives whether it changed.
    template <typename T, typename U>
    bool Change(T& field, U&& value, void (MonitorViewModel::*notify)(), std::initializer_list<QString> names);

    void SetLatest(CheckRowViewModel* row);
    void SetChart(QList<QPointF> points, QString note);
    void SetOndrel(const QString& day, const QString& dayNote, const QString& month, const QString& monthNote);
    void SetIsBusy(bool busy);
    void SetDoing(QString doing);
    void SetError(QString error);
    void SetMessage(QString message);
    void SetMaintenanceNote(QString note);
    void SetStartedWindow(std::optional<ondrel::MaintenanceWindow> window);
    void SetIncidentsNote(QString note);
    void SetOpenIncident(std::optional<ondrel::OndrelIncident> incident);
    void SetHasHistory();
    void SetReportsNote(QString note);
    void SetPasswordSaved(bool saved);
    // Reads on the blocking pool whether the secret store holds the monitor's password or key, and
    // shows it unless a newer show, save or forget came first. A store that fails leaves it unsaved.
    QCoro::Task<> ReadPasswordSavedAsync(std::uint64_t read);
    // The work of saving a password, or a key read from `keyFile`, and of forgetting them.
    QCoro::Task<> SaveSecretAsync(ondrel::OndrelMonitor monitor, std::string secret,
                                  std::optional<std::string> passphrase, std::optional<std::string> keyFile);
    QCoro::Task<> ForgetSecretAsync(std::string monitorName, QString who);
    // The store work of the maintenance and incident commands, each ending with a history read. The
    // incident work sets `written` once its write is done.
    QCoro::Task<> StartMaintenanceWorkAsync(ondrel::OndrelProject project);
    QCoro::Task<> EndMaintenanceWorkAsync(ondrel::OndrelProject project, std::int64_t id);
    QCoro::Task<> NewIncidentWorkAsync(ondrel::OndrelProject project, IncidentNote answer, bool& written);
    QCoro::Task<> AddIncidentNoteWorkAsync(ondrel::OndrelProject project, ondrel::OndrelIncident incident,
                                           IncidentNote answer, bool& written);
    // The incident window's save: runs the work as ChangeAsync does, while the window waits, and
    // ends with the sentence the error line shows when the write failed, for the window to show
    // too, or none once the note is written.
    using WindowWork = std::function<QCoro::Task<>(bool& written)>;
    QCoro::Task<std::optional<std::string>> SaveFromWindowAsync(QString doing, WindowWork work);
    // Announces that the event lines changed, which HasEvents and NoEvents read.
    void AnnounceEvents();
    // The host rows of the watched and reported services, and of the processes.
    void ShowServices(const ondrel::HostReport& report);
    void ShowProcesses(const ondrel::HostReport& report);
    // Announces that the list of checks changed, which NoChecks reads.
    void AnnounceChecks();

    // Words a failure of a command's work on the error line.
    void ShowFailure(const std::exception_ptr& failure);
    [[nodiscard]] std::unique_ptr<AsyncCommand> MakeCommand(std::function<QCoro::Task<>()> action,
                                                            std::function<bool()> condition = {});
    // Asks the store and check commands made so far whether they can run now.
    void ReevaluateBusyCommands();
    void OnHistoryHoursChanged();
    // Asks for the store's SQL login password when it is not known; false when the user cancels.
    QCoro::Task<bool> EnsureStorePasswordAsync();
    // The work of "Check now", inside the busy wrapper.
    QCoro::Task<> CheckNowWorkAsync();

    // A read of the store runs off the Qt thread; one that a span change or a newer read overtakes
    // must not show. So each read is the page's newest: it cancels the read that runs (whose await
    // ends at once, and whose results and failure then show nowhere) and runs with a token of its own.
    using Read = std::function<QCoro::Task<>(core::CancelToken token)>;
    QCoro::Task<> ReadNewestAsync(Read read);
    // The work of a history read: the checks of the span, the availability, the maintenance, the
    // incidents and, for a host, its reports; each shown only while the token is not cancelled.
    QCoro::Task<> ReadHistoryWorkAsync(ondrel::OndrelProject project, core::CancelToken token);

    // Shows the checks of one history read: those made here that are newer than the store's, then the
    // stored ones; the latest check, the newest check of each location, and the chart.
    void ShowHistory(const std::vector<ondrel::StoredCheck>& stored, Time now, int hours);
    // The stored window that this page started and that runs now, if any.
    [[nodiscard]] std::optional<ondrel::MaintenanceWindow> StartedAmong(
        const std::vector<ondrel::MaintenanceWindow>& stored, Time now) const;

    [[nodiscard]] Time Now() const { return clock_(); }
    // HistoryHours held to the choices, and the hours it stands for.
    [[nodiscard]] std::size_t SpanIndex() const;
    [[nodiscard]] int SpanHours() const { return Hours[SpanIndex()]; }

    OndrelServices& services_;
    ondrel::OndrelProject project_;
    ondrel::OndrelMonitor monitor_;
    CheckCallback checked_;
    Clock clock_;

    ObjectListModel checks_;
    ObjectListModel locations_;
    std::vector<DetailRowViewModel> details_;
    ObjectListModel figures_;
    ObjectListModel drives_;
    ObjectListModel hostServices_;
    ObjectListModel hostProcesses_;
    std::vector<EventRowViewModel> hostEvents_;
    ObjectListModel incidents_;

    int historyHours_ = 2;
    int maintenanceLength_ = 1;
    QPointer<CheckRowViewModel> latest_;
    std::optional<ondrel::OndrelCheck> checkHere_;
    QList<QPointF> chartPoints_;
    QString chartNote_{""};
    QString ondrelDay_{"-"};
    QString ondrelMonth_{"-"};
    QString ondrelDayNote_{"No history store"};
    QString ondrelMonthNote_{"No history store"};
    // Whether the availability figures show something read or counted, or why not.
    enum class OndrelState { NotRead, Failed, Shown };
    OndrelState ondrelState_ = OndrelState::NotRead;
    std::optional<ondrel::StoredReport> latestReport_;
    bool hasReports_ = false;
    QString reportHostLine_{""};
    QString reportWhen_{""};
    QList<QPointF> cpuPoints_;
    QList<QPointF> memoryPoints_;
    QList<QPointF> diskPoints_;
    QString cpuNote_{""};
    QString memoryNote_{""};
    QString diskNote_{""};
    QString reportsNote_{"The reports need the history store."};
    QString fingerprint_;
    QString fingerprintNote_{""};
    QString windowsInstallLine_{""};
    QString linuxInstallLine_{""};
    QString commandInstallLine_{""};
    QString madeTokenHash_;
    bool passwordSaved_ = false;
    // Counts the shows, saves and forgets: a secret read shows its answer only while it is the newest.
    std::uint64_t passwordReads_ = 0;
    bool isBusy_ = false;
    QString doing_;
    QString error_;
    QString message_;
    QString maintenanceNote_{""};
    std::optional<ondrel::MaintenanceWindow> startedWindow_;
    QString incidentsNote_{"Incidents need the history store."};
    std::optional<ondrel::OndrelIncident> openIncident_;
    bool hasHistory_ = false;
    // The busy wrapper's runs that have not ended: a newer read may start while an older one ends.
    int busyRuns_ = 0;
    // The agent reading shown last, and the number of shows that started one.
    std::optional<HostInstall> install_;
    std::size_t agentReads_ = 0;
    // The cancellation of the page's newest read while it runs; none between reads.
    std::optional<core::CancelSource> newestRead_;

    std::unique_ptr<AsyncCommand> checkNowCommand_;
    std::unique_ptr<AsyncCommand> readHistoryCommand_;
    std::unique_ptr<AsyncCommand> readReportsCommand_;
    std::unique_ptr<AsyncCommand> startMaintenanceCommand_;
    std::unique_ptr<AsyncCommand> endMaintenanceCommand_;
    std::unique_ptr<AsyncCommand> newIncidentCommand_;
    std::unique_ptr<AsyncCommand> addIncidentNoteCommand_;
    std::unique_ptr<AsyncCommand> copyLineCommand_;
    std::unique_ptr<AsyncCommand> makeTokenCommand_;
    std::unique_ptr<AsyncCommand> copyAddressCommand_;
    std::unique_ptr<AsyncCommand> savePasswordCommand_;
    std::unique_ptr<AsyncCommand> forgetPasswordCommand_;
};

template <typename T, typename U>
bool MonitorViewModel::Change(T& field, U&& value, void (MonitorViewModel::*notify)(),
                              std::initializer_list<QString> names) {
    if (Same(field, value)) return false;
    ChangeAnnounced(*this, names, [&] {
        field = std::forward<U>(value);
        emit(this->*notify)();
    });
    return true;
}

}  // namespace wrenhold::desktop
