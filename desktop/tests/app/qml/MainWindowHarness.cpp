#include "app/qml/MainWindowHarness.h"

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "assistant/AssistantService.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Settings/SettingsStore.h"
#include "common/ViewModels/AccountFakes.h"
#include "common/ViewModels/AccountViewModel.h"
#include "core/runtime/Async.h"
#include "core/secrets/SecretBindingFile.h"
#include "engine/project/OndrelProject.h"
#include "monitor/MonitorException.h"
#include "monitor/alerts/AlertSecrets.h"
#include "qtsupport/TaskOutcome.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedSqlService.h"
#include "support/TempFolder.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::testing {

using namespace std::chrono_literals;

namespace {

const std::chrono::system_clock::time_point Now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 9h;

monitor::HealthState StateNamed(const QString& name) {
    if (name == u"ok") return monitor::HealthState::Ok;
    if (name == u"warning") return monitor::HealthState::Warning;
    if (name == u"critical") return monitor::HealthState::Critical;
    if (name == u"failed") return monitor::HealthState::Failed;
    throw std::invalid_argument("No state is named " + name.toStdString() + ".");
}

// Records each question and answers it as the test chose: "Yes" or "No".
class RecordedQuestions final : public desktop::IDialogService {
public:
    explicit RecordedQuestions(QStringList& asked) : asked_(asked) {}

    bool Yes = false;

    QCoro::Task<bool> ConfirmAsync(QString question, QString) override {
        asked_.append(QStringLiteral("confirm ") + question);
        co_return Yes;
    }

private:
    QStringList& asked_;
};

// Records each dialog, picker and file asked for, and answers every one as cancelled; nothing is
// opened.
class CancelledWindows final : public desktop::IOndrelWindows {
public:
    explicit CancelledWindows(QStringList& asked) : asked_(asked) {}

    QCoro::Task<std::optional<desktop::SqlPasswordAnswer>> AskPasswordAsync(std::string, std::string,
                                                                           std::optional<std::string>) override {
        asked_.append(QStringLiteral("password"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string, StoreValidator) override {
        asked_.append(QStringLiteral("store"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<desktop::NewProject>> AskProjectAsync(ProjectValidator) override {
        asked_.append(QStringLiteral("new project"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string, std::string, SecretCheck) override {
        asked_.append(QStringLiteral("secret"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<desktop::IncidentNote>> AskIncidentNoteAsync(std::string, std::string, bool,
                                                                          ondrel::IncidentState, bool,
                                                                          IncidentSave) override {
        asked_.append(QStringLiteral("incident"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override {
        asked_.append(QStringLiteral("pick project"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> PickKeyFileAsync() override {
        asked_.append(QStringLiteral("pick key file"));
        co_return std::nullopt;
    }
    QCoro::Task<> OpenFileAsync(std::string path) override {
        asked_.append(QStringLiteral("open ") + QString::fromStdString(std::filesystem::path(path).filename().string()));
        co_return;
    }
    QCoro::Task<> ShowServiceAsync(desktop::ServiceViewModel&) override {
        asked_.append(QStringLiteral("service"));
        co_return;
    }

private:
    QStringList& asked_;
};

}  // namespace

// A check function whose checks wait while it is held and then find every monitor fine, with one
// to three detail lines that name the monitor. Safe on the runtime's threads.
class HeldProbe {
public:
    void Hold() { held_ = true; }
    void LetGo() { held_ = false; }

    desktop::OndrelServicesParts::CheckFunction Function() {
        return [this](const ondrel::OndrelMonitor& monitor, core::CancelToken token) {
            return CheckAsync(monitor, std::move(token));
        };
    }

private:
    boost::asio::awaitable<ondrel::OndrelCheck> CheckAsync(ondrel::OndrelMonitor monitor, core::CancelToken token) {
        while (held_) co_await core::DelayAsync(1ms, token);
        std::vector<ondrel::CheckDetail> details{{.Name = "Monitor", .Value = monitor.Name}};
        for (std::size_t line = 1; line <= monitor.Name.size() % 3; ++line) {
            details.push_back({.Name = "Line " + std::to_string(line), .Value = "200 OK"});
        }
        co_return ondrel::OndrelCheck{.Monitor = std::move(monitor),
                                      .CheckedUtc = Now,
                                      .State = monitor::HealthState::Ok,
                                      .Up = true,
                                      .Summary = "Answered 200 OK.",
                                      .ResponseMs = 120.0,
                                      .Details = ondrel::SharedList<ondrel::CheckDetail>(std::move(details))};
    }

    std::atomic<bool> held_ = false;
};

// One open of the harness: its folder, stores, fakes, hub and model.
struct MainSession {
    MainSession(core::Runtime& runtime, HeldProbe& probe)
        : account(runtime, signIn, settings),
          hub(desktop::OndrelServicesParts{
              .Account = [](core::CancelToken)
                  -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
                  co_return std::shared_ptr<core::identity::ITokenCredential>();
              },
              .Settings = settings,
              .Projects = projects,
              .Sql = [this](std::shared_ptr<core::identity::ITokenCredential>)
                  -> std::shared_ptr<monitor::ISqlService> { return sql; },
              .ManagedIdentitySql = {},
              .Dialogs = dialogs,
              .Windows = windows,
              .SqlPasswords = passwords,
              .AlertSecrets = alertSecrets,
              .OndrelSecrets = ondrelSecrets,
              .Secrets = *secrets,
              .SecretBindings = secretBindings,
              .Runtime = runtime,
              .RdapBase = "http://127.0.0.1:9/domain/",
              .Clock = [] { return Now; },
              .ProbeOverride = probe.Function(),
              .Assistant = assistant,
              .AccountModel = &account}) {}

    [[nodiscard]] std::string PathOf(const QString& file) const { return (folder.Path() / file.toStdString()).string(); }

    // With a store, the project's history store is the database of the project's name on sql01,
    // signed in to as the user of this computer.
    void Write(const QString& file, const QString& name, const QStringList& monitors, bool withStore = false) const {
        std::vector<ondrel::OndrelMonitor> list;
        for (const QString& monitor : monitors) {
            list.push_back({.Name = monitor.toStdString(),
                            .Kind = ondrel::OndrelKind::Url,
                            .Address = "https://shop.example.test/"});
        }
        std::optional<monitor::WatchedServer> store;
        if (withStore) {
            store.emplace();
            store->Name = "History store";
            store->SignIn = monitor::MonitorSignIn::Windows;
            store->Target.Server = "sql01";
            store->Target.Database = name.toStdString();
            store->Target.SignIn = sql::SqlSignIn::Windows;
        }
        std::ofstream(PathOf(file), std::ios::binary)
            << ondrel::OndrelProject::ToJson(name.toStdString(), store, list, ondrel::OndrelSettings{});
    }

    // One monitor of each kind, every address on this computer; the probe answers for all of them.
    void WriteEveryKind(const QString& file, const QString& name) const {
        std::ofstream(PathOf(file), std::ios::binary) << R"({"name": ")" << name.toStdString() << R"(", "monitors": [
  {"name": "Web", "kind": "url", "url": "http://127.0.0.1:9/"},
  {"name": "Tls", "kind": "certificate", "host": "127.0.0.1"},
  {"name": "Reg", "kind": "domain", "domain": "shop.example.test"},
  {"name": "Echo", "kind": "ping", "host": "127.0.0.1"},
  {"name": "Db", "kind": "port", "host": "127.0.0.1", "port": 9},
  {"name": "Ns", "kind": "dns", "host": "localhost"},
  {"name": "Post", "kind": "mail", "host": "127.0.0.1", "security": "none"},
  {"name": "Files", "kind": "ftp", "host": "127.0.0.1", "security": "none"},
  {"name": "Job", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "job-token-1"},
  {"name": "Box", "kind": "host", "tokenHash": "sha256:0000000000000000000000000000000000000000000000000000000000000000"},
  {"name": "Mx", "kind": "blacklist", "host": "127.0.0.2", "lists": ["spamcop"]},
  {"name": "Switch", "kind": "snmp", "host": "127.0.0.1"},
  {"name": "Bus", "kind": "azure", "resource": "/subscriptions/1/resourceGroups/rg/providers/Microsoft.ServiceBus/namespaces/ns/queues/orders"},
  {"name": "Q", "kind": "aws", "resource": "arn:aws:sqs:eu-west-1:123456789012:q"}
]}
)";
    }

    QStringList asked;
    TempFolder folder;
    // The history stores of the projects with one.
    std::shared_ptr<monitor::testing::ScriptedSqlService> sql = std::make_shared<monitor::testing::ScriptedSqlService>();
    desktop::SettingsStore settings{folder.Path() / "desktop.json"};
    desktop::ProjectStore projects{folder.Path() / "ondrel-desktop.json"};
    RecordedQuestions dialogs{asked};
    CancelledWindows windows{asked};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    monitor::SqlPasswords passwords{secrets};
    monitor::alerts::AlertSecrets alertSecrets{secrets};
    ondrel::OndrelSecrets ondrelSecrets{*secrets};
    core::SecretBindingFile secretBindings{folder.Path() / core::SecretBindingFile::FileName};
    // The assistant's settings and keys stay in the session's folder and secrets.
    std::shared_ptr<assistant::AssistantService> assistant = std::make_shared<assistant::AssistantService>(
        nullptr, assistant::AssistantSettingsStore(folder.Path() / "assistant.json"),
        assistant::AssistantSecrets(secrets));
    std::shared_ptr<desktop::testing::FakeSignInService> signIn =
        std::make_shared<desktop::testing::FakeSignInService>();
    desktop::AccountViewModel account;
    desktop::OndrelServices hub;
    std::unique_ptr<desktop::MainViewModel> model;
};

MainWindowHarness::MainWindowHarness() : probe_(std::make_unique<HeldProbe>()) {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openLink");
}

MainWindowHarness::~MainWindowHarness() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    probe_->LetGo();
    session_.reset();
}

desktop::MainViewModel* MainWindowHarness::open(const QVariantList& projects, const QString& accountError) {
    probe_->LetGo();
    session_.reset();
    session_ = std::make_unique<MainSession>(runtime_, *probe_);
    MainSession& session = *session_;
    for (const QVariant& value : projects) {
        const QVariantMap project = value.toMap();
        const QString file = project.value("file").toString();
        if (project.value("missing").toBool()) {
            // Listed, but the file is not there.
        } else if (project.value("broken").toBool()) {
            std::ofstream(session.PathOf(file), std::ios::binary) << "{\n  \"name\": \"x\",\n  \"monitors\": [\n";
        } else if (project.value("everyKind").toBool()) {
            session.WriteEveryKind(file, project.value("name").toString());
        } else {
            const QString storeError = project.value("storeError").toString();
            session.Write(file, project.value("name").toString(), project.value("monitors").toStringList(),
                          !storeError.isEmpty());
            if (!storeError.isEmpty()) {
                session.sql->FailOpen(project.value("name").toString().toStdString(),
                                      std::make_exception_ptr(monitor::MonitorException(storeError.toStdString())),
                                      1000);
            }
        }
        session.projects.Add(session.PathOf(file));
    }
    if (!accountError.isEmpty()) session.signIn->FailAccountRead(accountError.toStdString());
    session.model = std::make_unique<desktop::MainViewModel>(session.hub, [] { return Now; });
    QJSEngine::setObjectOwnership(session.model.get(), QJSEngine::CppOwnership);
    Await(session.model->StartAsync());
    return session.model.get();
}

void MainWindowHarness::rewrite(const QString& file, const QString& name, const QStringList& monitors) {
    session_->Write(file, name, monitors);
}

void MainWindowHarness::select(int index) {
    session_->model->SetSelectedProject(
        qobject_cast<desktop::ProjectItemViewModel*>(session_->model->Projects()->at(index)));
}

QString MainWindowHarness::pathOf(int index) const {
    return qobject_cast<desktop::ProjectItemViewModel*>(session_->model->Projects()->at(index))->Path();
}

void MainWindowHarness::check(int index, const QString& state) {
    if (state.isEmpty()) return;
    auto* row = qobject_cast<desktop::MonitorRowViewModel*>(session_->model->Monitors()->at(index));
    const monitor::HealthState health = StateNamed(state);
    const bool up = health != monitor::HealthState::Failed && health != monitor::HealthState::Critical;
    row->Show(ondrel::OndrelCheck{.Monitor = row->Monitor(),
                                  .CheckedUtc = Now - 1min,
                                  .State = health,
                                  .Up = up,
                                  .Summary = up ? "Answered 200 OK." : "No answer."},
              Now);
}

void MainWindowHarness::addAlert(const QString& monitor, const QString& state, const QString& message) {
    monitor::alerts::AlertState alert;
    alert.ServerName = monitor.toStdString();
    alert.State = alert.WorstState = StateNamed(state);
    alert.Message = message.toStdString();
    alert.FiredUtc = alert.UpdatedUtc = Now - 5min;
    session_->model->Alerts()->Append(std::make_unique<desktop::AlertRowViewModel>(alert, Now));
}

void MainWindowHarness::removeAlert() {
    std::vector<std::unique_ptr<QObject>> rows = session_->model->Alerts()->TakeAll();
    rows.pop_back();
    session_->model->Alerts()->Replace(std::move(rows));
}

void MainWindowHarness::addChannel(const QString& name) {
    session_->model->Channels()->Append(std::make_unique<desktop::ChannelRowViewModel>(
        monitor::alerts::AlertChannel{.Name = name.toStdString(), .Kind = monitor::alerts::AlertChannelKind::Teams}));
}

void MainWindowHarness::removeChannel() {
    std::vector<std::unique_ptr<QObject>> rows = session_->model->Channels()->TakeAll();
    rows.pop_back();
    session_->model->Channels()->Replace(std::move(rows));
}

QStringList MainWindowHarness::asked() const { return session_->asked; }

void MainWindowHarness::answerYes(bool yes) { session_->dialogs.Yes = yes; }

void MainWindowHarness::hold() { probe_->Hold(); }

void MainWindowHarness::letGo() { probe_->LetGo(); }

QStringList MainWindowHarness::windowTitles() const {
    QStringList titles;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) titles.append(window->title());
    }
    return titles;
}

void MainWindowHarness::closeWindows(const QString& title) const {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title) window->close();
    }
}

QVariant MainWindowHarness::windowProperty(const QString& title, const QString& name) const {
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title) return window->property(name.toUtf8().constData());
    }
    return {};
}

void MainWindowHarness::openLink(const QUrl& url) {
    opened_.append(url.toString());
    emit openedChanged();
}

}  // namespace wrenhold::testing
