#include "app/Startup/App.h"

#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/Views/OndrelWindows.h"
#include "common/Async/DetachedTask.h"
#include "common/Diagnostics/CrashHandler.h"
#include "common/Diagnostics/DiagnosticsSwitch.h"
#include "common/Diagnostics/GuardedApplication.h"
#include "common/Dialogs/DialogService.h"
#include "common/Settings/SettingsStore.h"
#include "common/Themes/AppTheme.h"
#include "common/Themes/ThemeSwitcher.h"
#include "common/ViewModels/AccountViewModel.h"
#include "common/Views/OwnerWindow.h"
#include "common/Views/UpdateLauncher.h"
#include "core/http/HttpClient.h"
#include "core/http/TimedHttpClient.h"
#include "core/paths/WrenholdPaths.h"
#include "core/profile/ProfilePhotoService.h"
#include "core/runtime/Runtime.h"
#include "core/secrets/OsSecretStore.h"
#include "core/secrets/SecretBindingFile.h"
#include "core/signin/SignInService.h"
#include "engine/probes/domain/RdapBase.h"
#include "engine/project/OndrelSecrets.h"
#include "monitor/MonitorSqlServices.h"
#include "monitor/SqlPasswords.h"
#include "monitor/SqlService.h"
#include "monitor/alerts/AlertSecrets.h"

#include <QMetaObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace wrenhold::desktop {

namespace {

namespace fs = std::filesystem;

const QUrl MainWindowUrl(QStringLiteral("qrc:/Wrenhold/Desktop/Views/MainWindow.qml"));
constexpr std::chrono::seconds PhotoTimeout{20};

// The engine's first root object, the main window, once the engine has made it. Reads the engine
// through a guard, so that the crash handler, which keeps this function for the process's life,
// finds no window once the App is gone.
CrashHandler::WindowFunction MainWindowOf(QQmlApplicationEngine& engine) {
    return [engine = QPointer<QQmlApplicationEngine>(&engine)]() -> QWindow* {
        if (engine.isNull() || engine->rootObjects().isEmpty()) return nullptr;
        return qobject_cast<QWindow*>(engine->rootObjects().constFirst());
    };
}

// The owner-window rule of the dialogs: the last visible window of the program, else the main window.
std::function<QWindow*()> OwnerOf(CrashHandler::WindowFunction mainWindow) {
    return [mainWindow = std::move(mainWindow)] { return OwnerWindow(mainWindow()); };
}

}  // namespace

// The objects of the composition root, declared in the order they are made, so that they go in the
// reverse order: the windows and their engine before the models they show, the hub before the stores
// and services it holds, the runtime that their work runs on last. The runtime stops first, though:
// a blocking call a model started and stopped awaiting (a read of the secret store, say) may still
// be running, and it uses the stores that go before the runtime.
struct App::Root {
    ~Root() { Runtime.Stop(); }

    core::Runtime Runtime;
    std::unique_ptr<SettingsStore> Settings;
    std::shared_ptr<core::OsSecretStore> Secrets;
    std::shared_ptr<core::http::HttpClient> Http;
    std::shared_ptr<core::signin::SignInService> SignIn;
    std::shared_ptr<core::profile::ProfilePhotoService> Photos;
    std::unique_ptr<AccountViewModel> Account;
    std::unique_ptr<ProjectStore> Projects;
    std::unique_ptr<DialogService> Dialogs;
    std::unique_ptr<OndrelWindows> Windows;
    std::unique_ptr<monitor::alerts::AlertSecrets> AlertSecrets;
    std::unique_ptr<ondrel::OndrelSecrets> OndrelSecrets;
    std::unique_ptr<core::SecretBindingFile> SecretBindings;
    std::unique_ptr<OndrelServices> Hub;
    std::unique_ptr<MainViewModel> Model;
    std::unique_ptr<UpdateLauncher> Updates;
    // Made before the crash handler is attached, which makes its crash window with it; it owns the
    // main window, which shows the model, so it goes first.
    std::unique_ptr<QQmlApplicationEngine> Engine;
};

App::App(GuardedApplication& application) : application_(application) {}

App::~App() = default;

void App::OnFrameworkInitializationCompleted() {
    auto root = std::make_unique<Root>();
    const fs::path dataFolder = core::WrenholdPaths::AppDataFolder();

    // The settings come first: the theme and the diagnostics log follow them from the start.
    root->Settings = std::make_unique<SettingsStore>(dataFolder / "desktop.json");
    ThemeSwitcher::Follow(AppTheme::Instance(), *root->Settings);

    root->Engine = std::make_unique<QQmlApplicationEngine>();
    // The program's modules are compiled in, under the resource root.
    root->Engine->addImportPath(QStringLiteral("qrc:/"));
    const CrashHandler::WindowFunction mainWindow = MainWindowOf(*root->Engine);
    CrashHandler::Attach("Wrenhold Ondrel", *root->Engine, mainWindow);
    DiagnosticsSwitch::Follow(*root->Settings);

    root->Secrets = std::make_shared<core::OsSecretStore>(dataFolder);

    root->Http = std::make_shared<core::http::HttpClient>();
    root->SignIn = std::make_shared<core::signin::SignInService>(
        root->Runtime, core::signin::SignInServiceOptions{.RecordPath = core::signin::SignInService::RecordPathIn(dataFolder),
                                                          .Http = root->Http,
                                                          .Secrets = root->Secrets,
                                                          .Identity = {},
                                                          .Browser = {}});
    root->Photos = std::make_shared<core::profile::ProfilePhotoService>(
        core::http::TimedHttpClient(std::make_shared<core::http::HttpClient>(), PhotoTimeout));
    root->Account = std::make_unique<AccountViewModel>(root->Runtime, root->SignIn, *root->Settings, root->Photos);

    root->Projects = std::make_unique<ProjectStore>(dataFolder / "ondrel-desktop.json");

    // Every SQL service of the program keeps its logins' passwords in the one shared keeper.
    monitor::SqlPasswords& passwords = monitor::SqlPasswords::Shared();
    const monitor::SqlOpener opener = monitor::SqlService::OdbcOpener(root->Runtime);
    auto sql = [opener, &passwords](std::shared_ptr<core::identity::ITokenCredential> credential) {
        return std::static_pointer_cast<monitor::ISqlService>(
            std::make_shared<monitor::SqlService>(opener, std::move(credential), &passwords));
    };
    auto managedIdentitySql = [opener, &passwords, http = root->Http] {
        return std::make_unique<monitor::MonitorSqlServices>(
            opener, [] { return std::shared_ptr<core::identity::ITokenCredential>(); },
            monitor::MonitorSqlServices::ManagedIdentities(http), &passwords);
    };

    root->Dialogs = std::make_unique<DialogService>(*root->Engine, OwnerOf(mainWindow));
    root->Windows =
        std::make_unique<OndrelWindows>(*root->Engine, OwnerOf(mainWindow), root->Projects->ProjectsFolder());

    root->AlertSecrets = std::make_unique<monitor::alerts::AlertSecrets>(root->Secrets);
    root->OndrelSecrets = std::make_unique<ondrel::OndrelSecrets>(*root->Secrets);
    root->SecretBindings =
        std::make_unique<core::SecretBindingFile>(dataFolder / core::SecretBindingFile::FileName);

    AccountViewModel& account = *root->Account;
    root->Hub = std::make_unique<OndrelServices>(OndrelServicesParts{
        .Account = [&account](core::CancelToken token) { return account.GetCredentialAsync(std::move(token)); },
        .Settings = *root->Settings,
        .Projects = *root->Projects,
        .Sql = std::move(sql),
        .ManagedIdentitySql = std::move(managedIdentitySql),
        .Dialogs = *root->Dialogs,
        .Windows = *root->Windows,
        .SqlPasswords = passwords,
        .AlertSecrets = *root->AlertSecrets,
        .OndrelSecrets = *root->OndrelSecrets,
        .Secrets = *root->Secrets,
        .SecretBindings = *root->SecretBindings,
        .Runtime = root->Runtime,
        .RdapBase = ondrel::RdapBaseFromEnvironment(),
        .AccountModel = &account});

    root->Model = std::make_unique<MainViewModel>(*root->Hub);
    root->Updates = std::make_unique<UpdateLauncher>(root->Runtime);

    QStringList problems;
    const QMetaObject::Connection collect =
        QObject::connect(root->Engine.get(), &QQmlEngine::warnings, [&problems](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings) problems.append(warning.toString());
        });
    root->Engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(root->Model.get())},
                                        {QStringLiteral("updates"), QVariant::fromValue(root->Updates.get())}});
    root->Engine->load(MainWindowUrl);
    QObject::disconnect(collect);
    if (mainWindow() == nullptr) {
        throw std::runtime_error("The main window could not be made: " + problems.join(QStringLiteral("; ")).toStdString());
    }

    // The start-up work runs once the event loop does, after the main window is shown; nobody awaits
    // it, so a failure that escapes it goes to the crash handling's unobserved failures.
    QMetaObject::invokeMethod(
        &application_,
        [model = QPointer<MainViewModel>(root->Model.get())] {
            if (model) RunDetached(model->StartAsync(), "Starting the main window");
        },
        Qt::QueuedConnection);

    root_ = std::move(root);
}

QQuickWindow* App::MainWindow() const {
    if (!root_ || root_->Engine->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(root_->Engine->rootObjects().constFirst());
}

MainViewModel* App::Model() const { return root_ ? root_->Model.get() : nullptr; }

QQmlApplicationEngine* App::Engine() const { return root_ ? root_->Engine.get() : nullptr; }

OndrelServices* App::Services() const { return root_ ? root_->Hub.get() : nullptr; }

}  // namespace wrenhold::desktop
