#include "app/Services/OndrelServices.h"

#include "app/Services/ProberCache.h"
#include "app/Services/ProjectStore.h"
#include "app/Services/SqlPasswordPrompts.h"
#include "app/Services/StoreReads.h"
#include "assistant/AssistantService.h"
#include "common/Async/RuntimeBridge.h"
#include "core/paths/WrenholdPaths.h"
#include "core/runtime/Async.h"
#include "core/runtime/Runtime.h"
#include "core/secrets/OsSecretStore.h"
#include "core/text/Text.h"
#include "engine/probes/OndrelProber.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelService.h"
#include "engine/store/OndrelStore.h"
#include "monitor/alerts/AlertSender.h"
#include "monitor/service/MonitorServiceInstaller.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

namespace wrenhold::desktop {

namespace {

using Clock = std::chrono::system_clock;

// A history store together with the SQL services it runs on.
struct OwnedStore {
    OwnedStore(OndrelServices::SqlChooser chooser, const monitor::WatchedServer& server)
        : Sql(std::move(chooser)), Store(Sql(server), server.Target) {}

    OndrelServices::SqlChooser Sql;
    ondrel::OndrelStore Store;
};

// The parts with the hub's own assistant when none was given: no provider override, the settings
// on "assistant.json" in the per-user data folder, and the keys in the system's secret store.
OndrelServicesParts WithAssistant(OndrelServicesParts parts) {
    if (parts.Assistant) return parts;
    const std::filesystem::path folder = core::WrenholdPaths::AppDataFolder();
    parts.Assistant = std::make_shared<assistant::AssistantService>(
        nullptr, assistant::AssistantSettingsStore(folder / assistant::AssistantSettingsStore::FileName),
        assistant::AssistantSecrets(std::make_shared<core::OsSecretStore>(folder)));
    return parts;
}

ondrel::OndrelProberOptions ProberOptions(const OndrelServicesParts& parts) {
    ondrel::OndrelProberOptions options;
    options.Clock = parts.Clock;
    options.RdapBase = parts.RdapBase;
    options.Store = &parts.Secrets;
    options.SecretScope.Bindings = &parts.SecretBindings;
    return options;
}

// Finds the file's prober when the check starts, on the runtime: making it the first time loads the
// TLS trust store and starts its HTTP clients, which would stall the Qt thread that asks for the
// check function.
boost::asio::awaitable<ondrel::OndrelCheck> CheckWithProberAsync(ProberCache& probers, std::string path,
                                                                 ondrel::SharedList<ondrel::OndrelMonitor> monitors,
                                                                 ondrel::OndrelMonitor monitor,
                                                                 core::CancelToken token) {
    co_return co_await probers.For(path, monitors).CheckAsync(std::move(monitor), std::move(token));
}

}  // namespace

OndrelServices::OndrelServices(OndrelServicesParts parts)
    : parts_(WithAssistant(std::move(parts))),
      probers_(std::make_unique<ProberCache>(parts_.Runtime, ProberOptions(parts_))),
      prompts_(std::make_unique<SqlPasswordPrompts>(parts_.SqlPasswords, parts_.Windows)) {}

OndrelServices::~OndrelServices() { probers_->Clear(); }

OndrelServices::CheckFunction OndrelServices::ProbeFor(const ondrel::OndrelProject& project) {
    if (parts_.ProbeOverride) return parts_.ProbeOverride;
    return [probers = probers_.get(), path = project.Path, monitors = project.Monitors](
               const ondrel::OndrelMonitor& monitor, core::CancelToken token) {
        return CheckWithProberAsync(*probers, path, monitors, monitor, std::move(token));
    };
}

core::SecretScope OndrelServices::SecretScopeFor(std::string_view projectPath) const {
    return core::SecretScope{.Bindings = &parts_.SecretBindings, .Project = ProjectStore::FullPath(projectPath).string()};
}

ondrel::OndrelProber& OndrelServices::ProberFor(const ondrel::OndrelProject& project) {
    return probers_->For(project.Path, project.Monitors);
}

std::size_t OndrelServices::ProberCount() const { return probers_->Count(); }

QCoro::Task<OndrelServices::SqlChooser> OndrelServices::SqlForAsync(std::vector<monitor::WatchedServer> servers,
                                                                  core::CancelToken token) {
    const bool entra = std::any_of(servers.begin(), servers.end(), [](const monitor::WatchedServer& server) {
        return server.SignIn == monitor::MonitorSignIn::Entra;
    });
    std::shared_ptr<monitor::ISqlService> entraService;
    if (entra) entraService = parts_.Sql(co_await parts_.Account(std::move(token)));
    auto services = std::make_shared<StoreSqlServices>(std::move(entraService), parts_.Sql(nullptr),
                                                       parts_.ManagedIdentitySql);
    co_return [services](const monitor::WatchedServer& server) -> monitor::ISqlService& {
        return services->For(server);
    };
}

QCoro::Task<std::shared_ptr<const ondrel::OndrelStore>> OndrelServices::StoreAsync(ondrel::OndrelProject project,
                                                                                  core::CancelToken token) {
    if (!project.Store) co_return std::shared_ptr<const ondrel::OndrelStore>();
    const monitor::WatchedServer& server = *project.Store;
    std::vector<monitor::WatchedServer> servers(1, server);
    SqlChooser sql = co_await SqlForAsync(std::move(servers), std::move(token));
    auto owned = std::make_shared<const OwnedStore>(std::move(sql), server);
    co_return std::shared_ptr<const ondrel::OndrelStore>(owned, &owned->Store);
}

QCoro::Task<std::vector<ondrel::StoredReport>> OndrelServices::ReportsAsync(ondrel::OndrelProject project,
                                                                           std::string key, Clock::time_point fromUtc,
                                                                           Clock::time_point toUtc, std::int32_t most,
                                                                           core::CancelToken token) {
    if (parts_.ReportsOverride) {
        co_return co_await parts_.ReportsOverride(project, std::move(key), fromUtc, toUtc, most, std::move(token));
    }
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await StoreAsync(std::move(project), token);
    if (!store) co_return std::vector<ondrel::StoredReport>();
    try {
        co_return co_await RunOnRuntimeAsync(
            receiver_, parts_.Runtime, KeepingAlive(store, store->ReportsAsync(key, fromUtc, toUtc, most, token)), token);
    } catch (const ondrel::OndrelException& failure) {
        if (!IsSqlError(failure, {InvalidObjectName})) throw;
    }
    // The store's tables are not made yet: make them, and read what there is.
    static_cast<void>(
        co_await RunOnRuntimeAsync(receiver_, parts_.Runtime, KeepingAlive(store, store->EnsureAsync(token)), token));
    co_return co_await RunOnRuntimeAsync(
        receiver_, parts_.Runtime,
        KeepingAlive(store, store->ReportsAsync(std::move(key), fromUtc, toUtc, most, token)), token);
}

std::shared_ptr<const monitor::alerts::AlertSender> OndrelServices::NewAlertSender() const {
    if (parts_.AlertSenderOverride) return parts_.AlertSenderOverride();
    return std::make_shared<const monitor::alerts::AlertSender>(parts_.Runtime);
}

bool OndrelServices::HoldsPassword(const monitor::WatchedServer& server) const {
    if (server.SignIn != monitor::MonitorSignIn::SqlLogin) return true;
    const sql::SqlTarget& target = server.Target;
    if (text::IsBlank(target.UserName) || text::IsBlank(target.Server)) return false;
    return parts_.SqlPasswords.Get(target.Server, *target.UserName).has_value();
}

std::optional<SqlLogin> OndrelServices::PasswordToAsk(const std::vector<monitor::WatchedServer>& servers) const {
    return prompts_->FirstUnknown(servers);
}

QCoro::Task<bool> OndrelServices::EnsurePasswordsAsync(std::vector<monitor::WatchedServer> servers,
                                                       std::optional<std::string> reason) {
    return prompts_->EnsureAsync(std::move(servers), std::move(reason));
}

std::optional<std::string> OndrelServices::RememberPassword(std::string_view server, std::string_view userName,
                                                            std::string_view password, bool remember) {
    return prompts_->Remember(server, userName, password, remember);
}

QCoro::Task<monitor::service::MonitorServiceStatus> OndrelServices::ServiceStatusAsync(std::string name,
                                                                                      core::CancelToken token) {
    auto read = [name = std::move(name)](const core::CancelToken&) {
        return monitor::service::MonitorServiceInstaller().Status(ondrel::OndrelService::LayoutForThisSystem(name));
    };
    co_return co_await RunOnRuntimeAsync(receiver_, parts_.Runtime,
                                         core::RunBlockingAsync(parts_.Runtime, std::move(read), token), token);
}

}  // namespace wrenhold::desktop
