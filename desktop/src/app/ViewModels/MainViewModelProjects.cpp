// The main window's project commands: a new project, opening, closing and editing a project file,
// and the validators of the new-project and history-store dialogs.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/DialogRecords.h"
#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Dialogs/IDialogService.h"
#include "core/runtime/Async.h"
#include "core/text/Regex.h"
#include "core/text/Text.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelProject.h"
#include "monitor/MonitorProject.h"
#include "monitor/MonitorProjectException.h"

#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace wrenhold::desktop {

namespace {

// The settings a new project file is written with.
ondrel::OndrelSettings NewProjectSettings() {
    ondrel::OndrelSettings settings;
    settings.IntervalSeconds = 60;
    settings.RetentionDays = 90;
    settings.AtATime = 8;
    return settings;
}

// Writes the new project's file, making its folder first, and gives the file's full path.
// The problem of a new project whose file is already there.
std::string AlreadyThere(const std::string& name, const std::string& path) {
    return "A project called " + name + " is already there, at " + path + ". Open it, or pick another name.";
}

// The file "Edit project file" hands to the system: the listed file after its links, when that is an
// existing regular file whose name ends in .json. The list can be edited by hand, and the system's
// opener would as readily run a program or open a folder. Blocking: runs on the runtime's pool.
std::string EditableFile(const std::string& listed) {
    std::error_code problem;
    const std::filesystem::path file = std::filesystem::canonical(listed, problem);
    if (problem == std::errc::no_such_file_or_directory) {
        throw ondrel::OndrelException(listed + " is not there any more. Put the file back, or close the project.");
    }
    if (problem) throw ondrel::OndrelException(listed + " could not be opened: " + problem.message() + ".");
    if (!std::filesystem::is_regular_file(file, problem) ||
        !text::EndsWithIgnoreCase(file.filename().string(), ".json")) {
        throw ondrel::OndrelException("Wrenhold opens only project files that end in .json for editing, and " +
                                      file.string() + " is not one. Close it, and open the project's .json file.");
    }
    return file.string();
}

// The job is named and awaited apart from co_return: GCC 12 destroys temporaries of a capturing
// lambda or of `co_return co_await` twice.
boost::asio::awaitable<std::string> EditableFileAsync(core::Runtime& runtime, std::string listed) {
    auto check = [listed = std::move(listed)](const core::CancelToken&) { return EditableFile(listed); };
    std::string file = co_await core::RunBlockingAsync(runtime, std::move(check), {});
    co_return file;
}

boost::asio::awaitable<std::string> WriteProjectAsync(core::Runtime& runtime, NewProject made,
                                                      std::optional<monitor::WatchedServer> store) {
    // The dialog found no file there, but one may have come since (while the store's dialog was
    // open): it is never written over.
    auto makeFolder = [path = std::filesystem::path(made.Path), name = made.Name](const core::CancelToken&) {
        if (!path.parent_path().empty()) std::filesystem::create_directories(path.parent_path());
        if (std::filesystem::exists(path)) throw ondrel::OndrelException(AlreadyThere(name, path.string()));
    };
    co_await core::RunBlockingAsync(runtime, std::move(makeFolder), {});
    std::vector<ondrel::OndrelMonitor> monitors{std::move(made.Monitor)};
    co_return co_await ondrel::OndrelProject::SaveAsync(runtime, std::move(made.Path), std::move(made.Name),
                                                        std::move(store), std::move(monitors), NewProjectSettings(),
                                                        {});
}

}  // namespace

QCoro::Task<> MainViewModel::NewProjectAsync() {
    const QPointer<MainViewModel> self(this);
    IOndrelWindows& windows = services_.Windows();
    // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    IOndrelWindows::ProjectValidator checkProject = [this](const ProjectFields& fields) {
        return CheckProject(fields);
    };
    std::optional<NewProject> made = co_await windows.AskProjectAsync(std::move(checkProject));
    if (!self || !made) co_return;

    // Cancelling the store's dialog still makes the project, without a store.
    std::optional<monitor::WatchedServer> store;
    if (made->WithStore) {
        std::string heading = "History store for " + made->Name;
        IOndrelWindows::StoreValidator checkStore = &MainViewModel::CheckStore;
        store = co_await windows.AskStoreAsync(std::move(heading), std::move(checkStore));
        if (!self) co_return;
    }

    Work work = [this, made = std::move(*made), store = std::move(store)] { return SaveNewProjectAsync(made, store); };
    co_await ChangeAsync(QStringLiteral("Saving the project"), std::move(work));
}

QCoro::Task<> MainViewModel::SaveNewProjectAsync(NewProject made, std::optional<monitor::WatchedServer> store) {
    const std::string name = made.Name;
    const std::string monitor = made.Monitor.Name;
    core::Runtime& runtime = services_.Runtime();
    const QPointer<MainViewModel> self(this);
    const std::string path =
        co_await RunOnRuntimeAsync(*this, runtime, WriteProjectAsync(runtime, std::move(made), std::move(store)), {});
    co_await AddProjectAsync(QString::fromStdString(path));
    if (!self) co_return;
    SetMessage(QString::fromStdString(
        "Made " + name + " with " + monitor + ", saved as " + path +
        ". Add monitors in the project file, check them here with Check all, or watch them around the clock with "
        "wrenhold ondrel collect."));
}

QCoro::Task<> MainViewModel::OpenProjectAsync() {
    const QPointer<MainViewModel> self(this);
    const std::optional<std::string> picked = co_await services_.Windows().PickProjectAsync();
    if (!self || !picked) co_return;
    Work work = [this, path = QString::fromStdString(*picked)] { return AddProjectAsync(path); };
    co_await ChangeAsync(QStringLiteral("Opening the project"), std::move(work));
}

QCoro::Task<> MainViewModel::CloseProjectAsync() {
    const QPointer<ProjectItemViewModel> entry = selectedProject_;
    if (!entry) co_return;
    const QPointer<MainViewModel> self(this);
    QString question = QStringLiteral("Close ") + entry->Name() + QStringLiteral("?");
    QString detail =
        QStringLiteral("Its project file stays as it is; only Wrenhold Ondrel's list of projects changes.");
    const bool close = co_await services_.Dialogs().ConfirmAsync(std::move(question), std::move(detail));
    // The entry may have gone while the question was open.
    if (!self || !close || !entry) co_return;

    Work work = [this, entry]() -> QCoro::Task<> {
        if (entry) CloseEntry(*entry);
        co_return;
    };
    co_await ChangeAsync(QStringLiteral("Closing the project"), std::move(work));
}

void MainViewModel::CloseEntry(ProjectItemViewModel& entry) {
    const QString path = entry.Path();
    services_.Projects().Remove(path.toStdString());
    // The entry leaves the list but lives on until the selection has moved off it.
    const std::unique_ptr<QObject> closed = projects_.Take(entry);
    ForgetPages(path);
    SetIsEmpty(projects_.empty());
    SetSelectedProject(projects_.empty() ? nullptr : EntryAt(0));
}

QCoro::Task<> MainViewModel::EditProjectAsync() {
    if (!selectedProject_) co_return;
    core::Runtime& runtime = services_.Runtime();
    std::string listed = selectedProject_->Path().toStdString();
    std::string file = co_await RunOnRuntimeAsync(*this, runtime, EditableFileAsync(runtime, std::move(listed)), {});
    co_await services_.Windows().OpenFileAsync(std::move(file));
}

ProjectFieldsCheck MainViewModel::CheckProject(const ProjectFields& fields) const {
    const std::string name(text::Trim(fields.Project));
    if (name.empty()) return ProjectFieldsCheck::Invalid("Type a name for the project.");

    const std::string path =
        services_.Projects().PathFor(ondrel::OndrelProject::WithSuffix(FileNameOf(name))).string();
    std::error_code unreadable;
    if (std::filesystem::exists(path, unreadable)) {
        return ProjectFieldsCheck::Invalid(AlreadyThere(name, path));
    }

    const std::optional<ondrel::OndrelKind> kind = ondrel::OndrelProject::ParseKind(fields.Monitor.Kind);
    if (!kind) return ProjectFieldsCheck::Invalid("Pick what the first monitor watches.");

    if (text::IsBlank(fields.Monitor.Address)) {
        return ProjectFieldsCheck::Invalid(
            *kind == ondrel::OndrelKind::Url
                ? "Type the address of the page to watch, starting with https:// or http://."
                : "Type the host or domain to watch.");
    }

    const std::string address(text::Trim(fields.Monitor.Address));
    const ondrel::OndrelMonitor monitor{
        .Name = text::IsBlank(fields.Monitor.Name) ? address : std::string(text::Trim(fields.Monitor.Name)),
        .Kind = *kind,
        .Address = address,
        .Group = text::TrimmedOrNone(fields.Monitor.Group),
        .Port = *kind == ondrel::OndrelKind::Certificate ? 443 : 0};

    // The project as its file will read, so that the dialog refuses what the file would.
    try {
        const std::string json =
            ondrel::OndrelProject::ToJson(name, std::nullopt, std::span(&monitor, 1), NewProjectSettings());
        const ondrel::OndrelProject project = ondrel::OndrelProject::Parse(json, path);
        return ProjectFieldsCheck::Valid(
            NewProject{.Name = name, .Path = path, .Monitor = project.Monitors[0], .WithStore = fields.WithStore});
    } catch (const monitor::MonitorProjectException& problem) {
        return ProjectFieldsCheck::Invalid(problem.Problem());
    }
}

ServerFieldsCheck MainViewModel::CheckStore(const ServerFields& fields) {
    try {
        return ServerFieldsCheck::Valid(monitor::MonitorProject::ServerFrom(
            std::nullopt, text::TrimmedOrNone(fields.Server), text::TrimmedOrNone(fields.Database),
            monitor::MonitorProject::SignInWord(fields.SignIn), text::TrimmedOrNone(fields.User),
            text::TrimmedOrNone(fields.ClientId), fields.TrustServerCertificate, true, std::nullopt));
    } catch (const monitor::MonitorProjectException& problem) {
        return ServerFieldsCheck::Invalid(problem.Problem());
    }
}

std::string MainViewModel::FileNameOf(std::string_view name) {
    // Letters of every case (upper, lower, title, modifier, other) and decimal digits.
    static const text::Regex kept(R"([\p{L}\p{Nd}])");
    const std::string stem = kept.KeepingOnly(text::ToLower(text::Trim(name)), "-");
    const std::size_t first = stem.find_first_not_of('-');
    if (first == std::string::npos) return "monitors";
    return stem.substr(first, stem.find_last_not_of('-') - first + 1);
}

}  // namespace wrenhold::desktop
