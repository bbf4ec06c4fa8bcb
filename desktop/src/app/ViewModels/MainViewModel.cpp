#include "app/ViewModels/MainViewModel.h"

#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "common/ViewModels/AnnouncedChange.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "app/ViewModels/OpenCommand.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Async/DetachedTask.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Errors/ErrorText.h"
#include "common/ViewModels/AccountViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/ViewModels/ServiceViewModel.h"
#include "common/ViewModels/SettingsViewModel.h"
#include "core/io/FileNotFoundException.h"
#include "core/runtime/Async.h"
#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelProject.h"
#include "monitor/MonitorException.h"
#include "monitor/MonitorProjectException.h"
#include "monitor/SqlPasswordRequiredException.h"
#include "monitor/alerts/AlertChannel.h"
#include "monitor/alerts/AlertSecrets.h"

#include <QCollator>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace wrenhold::desktop {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Names and paths compare as the page keys do: ordinal, ignoring case.
bool SameName(const QString& a, const QString& b) { return text::EqualsIgnoreCase(a.toStdString(), b.toStdString()); }

// The project's monitors as the list shows them: those with a group first, by group, then by name,
// in the user's alphabetical order ignoring case; monitors that tie keep the file's order.
std::vector<const ondrel::OndrelMonitor*> ListOrder(const ondrel::OndrelProject& project) {
    std::vector<const ondrel::OndrelMonitor*> ordered;
    ordered.reserve(project.Monitors.size());
    for (const ondrel::OndrelMonitor& monitor : project.Monitors) ordered.push_back(&monitor);

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::ranges::stable_sort(ordered, [&collator](const ondrel::OndrelMonitor* a, const ondrel::OndrelMonitor* b) {
        if (a->Group.has_value() != b->Group.has_value()) return a->Group.has_value();
        const int byGroup = collator.compare(Text(a->Group.value_or(std::string())), Text(b->Group.value_or(std::string())));
        if (byGroup != 0) return byGroup < 0;
        return collator.compare(Text(a->Name), Text(b->Name)) < 0;
    });
    return ordered;
}

// The entry's error for a project file that does not read.
QString LoadError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const monitor::MonitorProjectException& problem) {
        const std::string line = problem.Line() > 0 ? "Line " + std::to_string(problem.Line()) + ": " : std::string();
        return Text(line + problem.Problem());
    } catch (const core::FileNotFoundException&) {
        return QStringLiteral("The file is not there any more.");
    } catch (const std::exception& other) {
        return Text(ErrorText::Short(other));
    }
}

// Whether loading a project file failed in a way its entry shows: its content, a missing file, or
// the file system refusing it.
bool IsFileProblem(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const monitor::MonitorProjectException&) {
        return true;
    } catch (const ondrel::OndrelException&) {
        return true;
    } catch (const core::FileNotFoundException&) {
        return true;
    } catch (const std::system_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString FullPath(const QString& path) {
    return Text(std::filesystem::absolute(std::filesystem::path(path.toStdString())).lexically_normal().string());
}

}  // namespace

MainViewModel::MainViewModel(OndrelServices& services, Clock clock, QObject* parent)
    : ViewModelBase(parent),
      services_(services),
      clock_(std::move(clock)),
      projects_(this),
      monitors_(this),
      channels_(this),
      alerts_(this),
      overview_(this),
      assistant_(std::make_unique<AssistantViewModel>(
          services_.Runtime(), services_.Assistant(), [this] { return AssistantContext(); },
          AssistantViewModel::CopyFunction(), OndrelActions::Create(*this))) {
    for (const std::string& path : services_.Projects().Projects()) {
        projects_.Append(std::make_unique<ProjectItemViewModel>(Text(path)));
    }
    isEmpty_ = projects_.empty();
}

MainViewModel::~MainViewModel() = default;

AccountViewModel* MainViewModel::Account() const noexcept { return services_.AccountModel(); }

MainViewModel::Time MainViewModel::Now() const { return clock_ ? clock_() : std::chrono::system_clock::now(); }

ProjectItemViewModel* MainViewModel::EntryAt(int index) const {
    return qobject_cast<ProjectItemViewModel*>(projects_.at(index));
}

MonitorRowViewModel* MainViewModel::RowAt(int index) const {
    return qobject_cast<MonitorRowViewModel*>(monitors_.at(index));
}

bool MainViewModel::HasProject() const noexcept {
    return selectedProject_ != nullptr && selectedProject_->Project().has_value();
}

void MainViewModel::SetSelectedProject(ProjectItemViewModel* entry) {
    if (entry == selectedProject_) return;
    // An error and a message belong to the project they came from: a selection starts without
    // them, before the store read it starts can set its own.
    SetError(QString());
    SetMessage(QString());
    ChangeAnnounced(*this,
                    {QStringLiteral("selectedProject"), QStringLiteral("hasProject"), QStringLiteral("showsOverview")},
                    [&] {
                        selectedProject_ = entry;
                        OnSelectedProjectChanged(entry);
                        emit selectedProjectChanged();
                        emit hasProjectChanged();
                        emit showsOverviewChanged();
                    });
    ReevaluateProjectCommands();
}

void MainViewModel::SetSelectedMonitor(MonitorRowViewModel* row) {
    if (row == selectedMonitor_) return;
    ChangeSelectedMonitor(row);
}

void MainViewModel::ChangeSelectedMonitor(MonitorRowViewModel* row) {
    ChangeAnnounced(*this, {QStringLiteral("selectedMonitor")}, [&] {
        selectedMonitor_ = row;
        OnSelectedMonitorChanged(row);
        emit selectedMonitorChanged();
    });
    ReevaluateMonitorCommands();
}

void MainViewModel::SetSelectedChannel(ChannelRowViewModel* row) {
    if (row == selectedChannel_) return;
    ChangeAnnounced(*this, {QStringLiteral("selectedChannel")}, [&] {
        selectedChannel_ = row;
        emit selectedChannelChanged();
    });
    ReevaluateChannelCommands();
}

void MainViewModel::SetCurrent(MonitorViewModel* page) {
    if (page == current_) return;
    ChangeAnnounced(*this, {QStringLiteral("current"), QStringLiteral("showsOverview")}, [&] {
        current_ = page;
        emit currentChanged();
        emit showsOverviewChanged();
    });
    if (showOverviewCommand_) showOverviewCommand_->notifyCanExecuteChanged();
}

void MainViewModel::AnnounceProjectState() {
    ChangeAnnounced(*this, {QStringLiteral("hasProject"), QStringLiteral("showsOverview")}, [&] {
        emit hasProjectChanged();
        emit showsOverviewChanged();
    });
    ReevaluateProjectCommands();
}

void MainViewModel::SetIsEmpty(bool empty) { SetProperty(isEmpty_, empty, &MainViewModel::isEmptyChanged); }

void MainViewModel::SetIsBusy(bool busy) {
    if (SetProperty(isBusy_, busy, &MainViewModel::isBusyChanged)) ReevaluateProjectCommands();
}

void MainViewModel::SetDoing(const QString& doing) { SetProperty(doing_, doing, &MainViewModel::doingChanged); }

void MainViewModel::SetError(const QString& error) { SetProperty(error_, error, &MainViewModel::errorChanged); }

void MainViewModel::SetMessage(const QString& message) {
    SetProperty(message_, message, &MainViewModel::messageChanged);
}

void MainViewModel::ToggleAssistant() {
    SetProperty(showAssistant_, !showAssistant_, &MainViewModel::showAssistantChanged);
}

void MainViewModel::ReevaluateProjectCommands() {
    for (AsyncCommand* command : {closeProjectCommand_.get(), editProjectCommand_.get(), refreshCommand_.get(),
                                  checkAllCommand_.get(), testProjectCommand_.get(), forgetStorePasswordCommand_.get(),
                                  previewStatusPageCommand_.get()}) {
        if (command) command->notifyCanExecuteChanged();
    }
}

void MainViewModel::ReevaluateChannelCommands() {
    for (AsyncCommand* command : {saveSecretCommand_.get(), forgetSecretCommand_.get(), testAlertCommand_.get()}) {
        if (command) command->notifyCanExecuteChanged();
    }
}

void MainViewModel::ReevaluateMonitorCommands() {
    for (AsyncCommand* command : {checkMonitorCommand_.get(), saveMonitorPasswordCommand_.get(),
                                  forgetMonitorPasswordCommand_.get()}) {
        if (command) command->notifyCanExecuteChanged();
    }
}

AsyncCommand* MainViewModel::CommandIn(std::unique_ptr<AsyncCommand>& slot, Body body,
                                       std::function<bool()> condition) {
    if (!slot) {
        slot = std::make_unique<AsyncCommand>([this, body] { return (this->*body)(); },
                                              [this](const std::exception_ptr& failure) { ShowFailure(failure); },
                                              std::move(condition));
    }
    return slot.get();
}

AsyncCommand* MainViewModel::ToggleAssistantCommand() {
    if (!toggleAssistantCommand_) toggleAssistantCommand_ = MakeOpenCommand([this] { ToggleAssistant(); });
    return toggleAssistantCommand_.get();
}

AsyncCommand* MainViewModel::ShowOverviewCommand() {
    if (!showOverviewCommand_) {
        showOverviewCommand_ =
            MakeOpenCommand([this] { SetSelectedMonitor(nullptr); }, [this] { return current_ != nullptr; });
    }
    return showOverviewCommand_.get();
}

AsyncCommand* MainViewModel::RefreshCommand() {
    return CommandIn(refreshCommand_, &MainViewModel::RefreshAsync,
                     [this] { return selectedProject_ != nullptr && !isBusy_; });
}

AsyncCommand* MainViewModel::CheckAllCommand() {
    return CommandIn(checkAllCommand_, &MainViewModel::CheckAllAsync, [this] { return HasProject() && !isBusy_; });
}

AsyncCommand* MainViewModel::CheckMonitorCommand() {
    return CommandIn(checkMonitorCommand_, &MainViewModel::CheckMonitorAsync,
                     [this] { return selectedMonitor_ != nullptr; });
}

AsyncCommand* MainViewModel::NewProjectCommand() {
    return CommandIn(newProjectCommand_, &MainViewModel::NewProjectAsync);
}

AsyncCommand* MainViewModel::OpenProjectCommand() {
    return CommandIn(openProjectCommand_, &MainViewModel::OpenProjectAsync);
}

AsyncCommand* MainViewModel::CloseProjectCommand() {
    return CommandIn(closeProjectCommand_, &MainViewModel::CloseProjectAsync,
                     [this] { return selectedProject_ != nullptr; });
}

AsyncCommand* MainViewModel::EditProjectCommand() {
    return CommandIn(editProjectCommand_, &MainViewModel::EditProjectAsync,
                     [this] { return selectedProject_ != nullptr; });
}

AsyncCommand* MainViewModel::TestProjectCommand() {
    return CommandIn(testProjectCommand_, &MainViewModel::TestProjectAsync,
                     [this] { return HasProject() && !isBusy_; });
}

AsyncCommand* MainViewModel::SaveSecretCommand() {
    return CommandIn(saveSecretCommand_, &MainViewModel::SaveSecretAsync,
                     [this] { return selectedChannel_ != nullptr; });
}

AsyncCommand* MainViewModel::ForgetSecretCommand() {
    return CommandIn(forgetSecretCommand_, &MainViewModel::ForgetSecretAsync,
                     [this] { return selectedChannel_ != nullptr; });
}

AsyncCommand* MainViewModel::TestAlertCommand() {
    return CommandIn(testAlertCommand_, &MainViewModel::TestAlertAsync, [this] { return selectedChannel_ != nullptr; });
}

AsyncCommand* MainViewModel::SaveMonitorPasswordCommand() {
    return CommandIn(saveMonitorPasswordCommand_, &MainViewModel::SaveMonitorPasswordAsync,
                     [this] { return selectedMonitor_ != nullptr; });
}

AsyncCommand* MainViewModel::ForgetMonitorPasswordCommand() {
    return CommandIn(forgetMonitorPasswordCommand_, &MainViewModel::ForgetMonitorPasswordAsync,
                     [this] { return selectedMonitor_ != nullptr; });
}

AsyncCommand* MainViewModel::ForgetStorePasswordCommand() {
    return CommandIn(forgetStorePasswordCommand_, &MainViewModel::ForgetStorePasswordNowAsync,
                     [this] { return HasProject(); });
}

AsyncCommand* MainViewModel::PreviewStatusPageCommand() {
    return CommandIn(previewStatusPageCommand_, &MainViewModel::PreviewStatusPageAsync,
                     [this] { return HasProject(); });
}

std::unique_ptr<SettingsViewModel> MainViewModel::CreateSettings() const {
    return std::make_unique<SettingsViewModel>(services_.Settings(), false);
}

QCoro::Task<> MainViewModel::StartAsync() {
    const QPointer<MainViewModel> self(this);
    if (AccountViewModel* account = Account()) {
        std::exception_ptr failure;
        try {
            co_await account->RefreshAsync({});
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) account->SetError(Text(ShortText(failure)));
    }

    // Entries may be closed while one loads; only those still listed are read.
    std::vector<QPointer<ProjectItemViewModel>> entries;
    for (int i = 0; i < projects_.count(); ++i) entries.emplace_back(EntryAt(i));
    for (const QPointer<ProjectItemViewModel>& entry : entries) {
        if (entry) co_await LoadAsync(*entry);
        if (!self) co_return;
    }
    SetIsEmpty(projects_.empty());
    if (!selectedProject_) SetSelectedProject(projects_.empty() ? nullptr : EntryAt(0));
}

QCoro::Task<> MainViewModel::LoadAsync(ProjectItemViewModel& entry) {
    const QPointer<ProjectItemViewModel> guard(&entry);
    core::Runtime& runtime = services_.Runtime();
    std::optional<ondrel::OndrelProject> project;
    std::exception_ptr failure;
    try {
        project = co_await RunOnRuntimeAsync(*this, runtime,
                                             ondrel::OndrelProject::LoadAsync(runtime, entry.Path().toStdString(), {}),
                                             {});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !IsFileProblem(failure)) std::rethrow_exception(failure);
    ProjectItemViewModel* const loaded = guard;
    if (loaded == nullptr) co_return;

    const bool selected = loaded == selectedProject_;
    const bool had = HasProject();
    loaded->SetProject(std::move(project));
    loaded->SetError(failure ? LoadError(failure) : QString());
    if (selected && had != HasProject()) {
        AnnounceProjectState();
        // Picked while its file was still being read: its lists were made empty then.
        ShowProject();
    }
}

QCoro::Task<> MainViewModel::AddProjectAsync(QString path) {
    services_.Projects().Add(path.toStdString());

    QPointer<ProjectItemViewModel> entry;
    for (int i = 0; i < projects_.count() && !entry; ++i) {
        if (ProjectStore::Same(EntryAt(i)->Path().toStdString(), path.toStdString())) entry = EntryAt(i);
    }
    std::unique_ptr<ProjectItemViewModel> made;
    if (!entry) {
        made = std::make_unique<ProjectItemViewModel>(FullPath(path));
        entry = made.get();
    }

    co_await LoadAsync(*entry);
    ProjectItemViewModel* const added = entry;
    if (added == nullptr) co_return;
    if (made) projects_.Append(std::move(made));
    SetIsEmpty(false);
    ForgetPages(added->Path());
    SetSelectedProject(nullptr);
    SetSelectedProject(added);
}

void MainViewModel::OnSelectedProjectChanged(ProjectItemViewModel* entry) {
    ShowProject();
    if (entry && entry->Project() && entry->Project()->Store) {
        RunDetached(RefreshStoreAsync(false), "Reading the history store of the selected project");
    }
}

void MainViewModel::ShowProject() {
    const QString selectedName = selectedMonitor_ ? selectedMonitor_->Name() : QString();
    const bool hadRow = selectedMonitor_ != nullptr;
    const ProjectItemViewModel* entry = selectedProject_;

    // The selections are let go before their rows are; they are set again below.
    selectedMonitor_ = nullptr;
    SetSelectedChannel(nullptr);
    monitors_.Clear();
    channels_.Clear();
    alerts_.Clear();
    storedLines_.reset();

    const Time now = Now();
    if (!entry || !entry->Project()) {
        if (hadRow) ChangeSelectedMonitor(nullptr);
        SetCurrent(nullptr);
        overview_.Show({}, nullptr, [](MonitorRowViewModel*) {});
        overview_.ShowAlerts(std::nullopt, now, [](const QString&) {});
        return;
    }
    const ondrel::OndrelProject& project = *entry->Project();

    MonitorRowViewModel* reselected = nullptr;
    for (const ondrel::OndrelMonitor* monitor : ListOrder(project)) {
        auto row = std::make_unique<MonitorRowViewModel>(project, *monitor);
        MonitorViewModel* const page = pages_.Find(entry->Path(), row->Name());
        // The newest check made here, when it was made with the monitor's settings as they are now.
        if (const ondrel::OndrelCheck* carried = checksHere_.Find(project.Path, *monitor)) row->Show(*carried, now);
        if (page) {
            page->SetProject(project, *monitor);
            page->Show();
        }
        if (!reselected && hadRow && SameName(row->Name(), selectedName)) {
            reselected = row.get();
        }
        monitors_.Append(std::move(row));
    }
    ShowChannels(project);

    if (reselected || hadRow) ChangeSelectedMonitor(reselected);
    // The store's alerts and lines are still to be read: the overview says so, not that there are none.
    if (project.Store) {
        overview_.ShowUnread(StoreReading::NotRead);
    } else {
        overview_.ShowAlerts(std::nullopt, now, [this](const QString& name) { OpenByName(name); });
    }
    RefreshOverview();
}

void MainViewModel::ShowChannels(const ondrel::OndrelProject& project) {
    for (const monitor::alerts::AlertChannel& channel : project.Alerts.Channels) {
        auto row = std::make_unique<ChannelRowViewModel>(channel);
        // A channel that needs no secret never misses one; the others say not saved until the keyring
        // answers.
        row->SetSecretSaved(!channel.NeedsSecret());
        channels_.Append(std::move(row));
    }
    ReadChannelMarks();
}

void MainViewModel::ReadChannelMarks() {
    const std::uint64_t read = ++channelReads_;
    std::vector<QPointer<ChannelRowViewModel>> rows;
    for (int i = 0; i < channels_.count(); ++i) {
        auto* const row = qobject_cast<ChannelRowViewModel*>(channels_.at(i));
        if (row != nullptr && row->Channel().NeedsSecret()) rows.emplace_back(row);
    }
    if (rows.empty()) return;
    RunDetached(ReadChannelMarksAsync(read, std::move(rows)), "Reading which alert channels have their secrets saved");
}

QCoro::Task<> MainViewModel::ReadChannelMarksAsync(std::uint64_t read,
                                                   std::vector<QPointer<ChannelRowViewModel>> rows) {
    std::vector<monitor::alerts::AlertChannel> channels;
    channels.reserve(rows.size());
    for (const QPointer<ChannelRowViewModel>& row : rows) channels.push_back(row->Channel());
    // One job on the blocking pool for the whole list: each keyring read may wait for seconds.
    auto saved = [secrets = services_.AlertSecrets(), channels = std::move(channels)](const core::CancelToken&) {
        std::vector<bool> found;
        found.reserve(channels.size());
        for (const monitor::alerts::AlertChannel& channel : channels) {
            try {
                found.push_back(secrets.Get(channel).has_value());
            } catch (...) {
                // A secret store that cannot be read holds nothing the channel can send with.
                found.push_back(false);
            }
        }
        return found;
    };
    core::Runtime& runtime = services_.Runtime();
    const std::vector<bool> found =
        co_await RunOnRuntimeAsync(*this, runtime, core::RunBlockingAsync(runtime, std::move(saved), {}), {});
    // A newer show, save or forget read the store after this one did.
    if (read != channelReads_) co_return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]) rows[i]->SetSecretSaved(found[i]);
    }
}

void MainViewModel::OnSelectedMonitorChanged(MonitorRowViewModel* row) {
    const ProjectItemViewModel* entry = selectedProject_;
    if (!row || !entry || !entry->Project()) {
        SetCurrent(nullptr);
        return;
    }
    const QString path = entry->Path();
    if (MonitorViewModel* page = pages_.Find(path, row->Name())) {
        SetCurrent(page);
        return;
    }

    const ondrel::OndrelProject& project = *entry->Project();
    const QString name = row->Name();
    auto made = std::make_unique<MonitorViewModel>(
        services_, project, row->Monitor(),
        [this, path, projectPath = project.Path](const ondrel::OndrelCheck& check) {
            PageChecked(path, projectPath, check);
        },
        clock_);
    if (row->Check()) made->ShowCheck(*row->Check());
    MonitorViewModel& page = pages_.Put(path, name, std::move(made));
    SetCurrent(&page);

    // A selection never asks for a password: a store that needs one not held is read on demand.
    AsyncCommand* read = page.ReadHistoryCommand();
    if (project.Store && read->canExecute() && services_.HoldsPassword(*project.Store)) read->execute();
}

void MainViewModel::PageChecked(const QString& path, const std::string& projectPath,
                                const ondrel::OndrelCheck& check) {
    // Kept also when another project is shown, so that the row shows it once its project is again.
    checksHere_.Keep(projectPath, check);
    if (!selectedProject_ || !SameName(selectedProject_->Path(), path)) return;
    const QString monitorName = QString::fromStdString(check.Monitor.Name);
    for (int i = 0; i < monitors_.count(); ++i) {
        MonitorRowViewModel* row = RowAt(i);
        if (SameName(row->Name(), monitorName)) {
            Checked(*row, check);
            return;
        }
    }
}

void MainViewModel::RefreshOverview() {
    std::vector<MonitorRowViewModel*> rows;
    rows.reserve(static_cast<std::size_t>(monitors_.count()));
    for (int i = 0; i < monitors_.count(); ++i) rows.push_back(RowAt(i));
    overview_.Show(rows, storedLines_ ? &*storedLines_ : nullptr, [this](MonitorRowViewModel* row) {
        if (row) SetSelectedMonitor(row);
    });
}

void MainViewModel::OpenByName(const QString& name) {
    for (int i = 0; i < monitors_.count(); ++i) {
        MonitorRowViewModel* row = RowAt(i);
        if (SameName(row->Name(), name)) {
            SetSelectedMonitor(row);
            return;
        }
    }
}

void MainViewModel::ForgetPages(const QString& path) {
    const std::vector<std::unique_ptr<MonitorViewModel>> forgotten = pages_.Forget(path);
    // The page on show goes from the screen before it goes.
    for (const std::unique_ptr<MonitorViewModel>& page : forgotten) {
        if (page.get() == current_) SetCurrent(nullptr);
    }
}

void MainViewModel::ShowCheck(MonitorRowViewModel& row, const ondrel::OndrelCheck& check) {
    row.Show(check, Now());
    checksHere_.Keep(row.Project().Path, check);
    if (!selectedProject_) return;
    if (MonitorViewModel* page = pages_.Find(selectedProject_->Path(), row.Name())) page->ShowCheck(check);
}

void MainViewModel::Checked(MonitorRowViewModel& row, const ondrel::OndrelCheck& check) {
    row.Show(check, Now());
    checksHere_.Keep(row.Project().Path, check);
    RefreshOverview();
}

QCoro::Task<> MainViewModel::ChangeAsync(QString doing, Work work) {
    SetIsBusy(true);
    SetDoing(doing);
    SetError(QString());
    SetMessage(QString());
    const QPointer<MainViewModel> self(this);
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) SetError(FailureText(failure));
    SetIsBusy(false);
    SetDoing(QString());
}

QString MainViewModel::FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const monitor::SqlPasswordRequiredException& needed) {
        return Text("The password for " + needed.UserName() + " on " + needed.Server() + " is needed.");
    } catch (const monitor::MonitorProjectException& problem) {
        return Text(problem.what());
    } catch (const ondrel::OndrelException& problem) {
        return Text(problem.what());
    } catch (const monitor::MonitorException& problem) {
        return Text(problem.what());
    } catch (...) {
        return Text(ShortText(failure));
    }
}

std::string MainViewModel::ShortText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return ErrorText::Short(error);
    } catch (...) {
        return ErrorText::Short(std::runtime_error("The work failed in a way Wrenhold does not know."));
    }
}

void MainViewModel::ShowFailure(const std::exception_ptr& failure) { SetError(FailureText(failure)); }

}  // namespace wrenhold::desktop
