#pragma once

#include "app/Services/EntraCredentialSource.h"
#include "app/Services/SqlLogin.h"
#include "app/Services/StoreSqlServices.h"
#include "core/identity/ITokenCredential.h"
#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretBindings.h"
#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecretScope.h"
#include "engine/project/OndrelProject.h"
#include "engine/project/OndrelProjectChecker.h"
#include "engine/project/OndrelSecrets.h"
#include "engine/store/StoredReport.h"
#include "monitor/ISqlService.h"
#include "monitor/SqlPasswords.h"
#include "monitor/WatchedServer.h"
#include "monitor/alerts/AlertSecrets.h"
#include "monitor/service/MonitorServiceStatus.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::assistant {
class AssistantService;
}  // namespace wrenhold::assistant

namespace wrenhold::monitor::alerts {
class AlertSender;
}  // namespace wrenhold::monitor::alerts

namespace wrenhold::ondrel {
class OndrelProber;
class OndrelStore;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

class AccountViewModel;
class IDialogService;
class IOndrelWindows;
class ProberCache;
class ProjectStore;
class SettingsStore;
class SqlPasswordPrompts;

// What the services hub is made of. The composition root gives every part but the optional ones, and
// every part given by reference outlives the hub.
struct OndrelServicesParts {
    using UtcClock = std::function<std::chrono::system_clock::time_point()>;
    using SqlFactory =
        std::function<std::shared_ptr<monitor::ISqlService>(std::shared_ptr<core::identity::ITokenCredential>)>;
    using CheckFunction = ondrel::OndrelProjectChecker::CheckFunction;
    using AlertSenderFactory = std::function<std::shared_ptr<const monitor::alerts::AlertSender>()>;
    using ReportsFunction = std::function<QCoro::Task<std::vector<ondrel::StoredReport>>(
        const ondrel::OndrelProject& project, std::string key, std::chrono::system_clock::time_point fromUtc,
        std::chrono::system_clock::time_point toUtc, std::int32_t most, core::CancelToken token)>;

    // The signed-in account's Entra credential, asked for only when a store server signs in by Entra.
    EntraCredentialSource Account;
    SettingsStore& Settings;
    ProjectStore& Projects;
    // Makes a new SQL service that signs in to Entra with the credential (none: no Entra sign-in); the
    // program's services keep their passwords in SqlPasswords::Shared().
    SqlFactory Sql;
    // Makes the SQL services of managed identities, over the same passwords; called once per caller
    // that meets a managed-identity server.
    StoreSqlServices::ManagedIdentityFactory ManagedIdentitySql;
    IDialogService& Dialogs;
    IOndrelWindows& Windows;
    monitor::SqlPasswords& SqlPasswords;
    monitor::alerts::AlertSecrets& AlertSecrets;
    ondrel::OndrelSecrets& OndrelSecrets;
    // The main secret store, which every prober reads monitor secrets from.
    core::ISecretStore& Secrets;
    // The record of which project file and server each saved monitor password and channel secret is
    // for; the probers and the test alerts use a secret only where it records it.
    core::ISecretBindings& SecretBindings;
    // Runs the store work and the service-state read off the UI thread.
    core::Runtime& Runtime;
    // Where the probers' domain look-ups start: an RDAP redirect service answering under "/domain/".
    std::string RdapBase;
    // The current UTC time of the probers' checks; none for the system clock.
    UtcClock Clock{};
    // When set, the check function of every project, and no prober is made; the program sets none.
    CheckFunction ProbeOverride{};
    // The assistant; none for the hub's own (see OndrelServices::Assistant). Tests give one over
    // their own folder and secrets.
    std::shared_ptr<assistant::AssistantService> Assistant{};
    // When set, gives every host-report read instead of the store; the program sets none.
    ReportsFunction ReportsOverride{};
    // When set, makes the sender of each test alert in place of one over the runtime that trusts
    // the system's roots; the program sets none, tests trust their own certificate authority.
    AlertSenderFactory AlertSenderOverride{};
    // The signed-in account's model, which the main window shows and refreshes at its start; the
    // program sets it, tests that need no account leave it none.
    AccountViewModel* AccountModel = nullptr;
};

// The one object through which the view models reach the project model's probes, the history stores
// and the SQL services, and the user for SQL login passwords. It keeps one prober per project file
// name for the program's life and makes fresh SQL services and stores for each caller. It shows
// nothing and raises no change notices. UI thread only; the check functions it gives may run at
// once on any thread. Destroy it before the runtime.
class OndrelServices {
public:
    using CheckFunction = OndrelServicesParts::CheckFunction;
    // The SQL service to use for a store server; holds the services it gives.
    using SqlChooser = ondrel::OndrelProjectChecker::StoreOpener;

    explicit OndrelServices(OndrelServicesParts parts);
    OndrelServices(const OndrelServices&) = delete;
    OndrelServices& operator=(const OndrelServices&) = delete;
    // Ends the probers and the checks they still run.
    ~OndrelServices();

    [[nodiscard]] SettingsStore& Settings() const noexcept { return parts_.Settings; }
    [[nodiscard]] ProjectStore& Projects() const noexcept { return parts_.Projects; }
    [[nodiscard]] IDialogService& Dialogs() const noexcept { return parts_.Dialogs; }
    [[nodiscard]] IOndrelWindows& Windows() const noexcept { return parts_.Windows; }
    [[nodiscard]] monitor::SqlPasswords& SqlPasswords() const noexcept { return parts_.SqlPasswords; }
    [[nodiscard]] monitor::alerts::AlertSecrets& AlertSecrets() const noexcept { return parts_.AlertSecrets; }
    [[nodiscard]] ondrel::OndrelSecrets& OndrelSecrets() const noexcept { return parts_.OndrelSecrets; }
    [[nodiscard]] core::ISecretStore& Secrets() const noexcept { return parts_.Secrets; }
    // Where the project file's secrets are saved and used: its full path, checked against the record.
    [[nodiscard]] core::SecretScope SecretScopeFor(std::string_view projectPath) const;
    // None when no account model was given.
    [[nodiscard]] AccountViewModel* AccountModel() const noexcept { return parts_.AccountModel; }
    // What the view models run their store work on.
    [[nodiscard]] core::Runtime& Runtime() const noexcept { return parts_.Runtime; }
    // The assistant given, or else the hub's own: its settings in "assistant.json" of the per-user
    // data folder and its keys in the system's secret store, through a store object of its own.
    [[nodiscard]] const std::shared_ptr<assistant::AssistantService>& Assistant() const noexcept {
        return parts_.Assistant;
    }

    // The project's check function: the probe override when set, else its file's prober, found (and
    // made, the first time) when a check starts. It may be called while the hub lives.
    [[nodiscard]] CheckFunction ProbeFor(const ondrel::OndrelProject& project);

    // The prober of the project's file, made on its first use (see ProberCache).
    [[nodiscard]] ondrel::OndrelProber& ProberFor(const ondrel::OndrelProject& project);
    [[nodiscard]] std::size_t ProberCount() const;

    // The SQL services for the store servers: asks the account for its Entra credential only when one
    // of the servers signs in by Entra (its failures pass unchanged). Each call makes its own services.
    [[nodiscard]] QCoro::Task<SqlChooser> SqlForAsync(std::vector<monitor::WatchedServer> servers,
                                                      core::CancelToken token);

    // The project's history store over a SQL service of its own, which it keeps; none when the
    // project names no store. Opens nothing: a missing password shows on the store's first use.
    [[nodiscard]] QCoro::Task<std::shared_ptr<const ondrel::OndrelStore>> StoreAsync(ondrel::OndrelProject project,
                                                                                    core::CancelToken token);

    // The monitor's host reports from `fromUtc` up to `toUtc`, newest first, at most `most`; none for a
    // project without a store. A store whose tables are missing (SQL Server error 208 on the first
    // read) is made and read once more; every other failure, and any of the second try, passes on.
    [[nodiscard]] QCoro::Task<std::vector<ondrel::StoredReport>> ReportsAsync(
        ondrel::OndrelProject project, std::string key, std::chrono::system_clock::time_point fromUtc,
        std::chrono::system_clock::time_point toUtc, std::int32_t most, core::CancelToken token);

    // Whether the server can be opened without asking the user: it signs in other than with a SQL
    // login, or the program holds that login's password (a login without a user name has none).
    [[nodiscard]] bool HoldsPassword(const monitor::WatchedServer& server) const;

    // A new sender of alerts with its default webhook client and mailer (see AlertSenderOverride).
    [[nodiscard]] std::shared_ptr<const monitor::alerts::AlertSender> NewAlertSender() const;

    // See SqlPasswordPrompts::FirstUnknown: the login whose password a read of the servers would ask
    // the user for; none when it would ask nothing.
    [[nodiscard]] std::optional<SqlLogin> PasswordToAsk(const std::vector<monitor::WatchedServer>& servers) const;

    // See SqlPasswordPrompts::EnsureAsync.
    [[nodiscard]] QCoro::Task<bool> EnsurePasswordsAsync(std::vector<monitor::WatchedServer> servers,
                                                         std::optional<std::string> reason);

    // See SqlPasswordPrompts::Remember.
    [[nodiscard]] std::optional<std::string> RememberPassword(std::string_view server, std::string_view userName,
                                                              std::string_view password, bool remember);

    // The state of the installed collector service of that name, read through the service manager
    // off the UI thread. A name no service may have fails with MonitorException.
    [[nodiscard]] QCoro::Task<monitor::service::MonitorServiceStatus> ServiceStatusAsync(std::string name,
                                                                                        core::CancelToken token);

private:
    OndrelServicesParts parts_;
    std::unique_ptr<ProberCache> probers_;
    std::unique_ptr<SqlPasswordPrompts> prompts_;
    // What the runtime's results come back to; it goes with the hub, so no await resumes into a hub
    // that is gone.
    QObject receiver_;
};

}  // namespace wrenhold::desktop
