#include "monitor/MonitorSqlServices.h"

#include "core/identity/ManagedIdentityCredential.h"

#include <utility>

namespace wrenhold::monitor {

MonitorSqlServices::ManagedIdentityFunction MonitorSqlServices::ManagedIdentities(
    std::shared_ptr<core::http::HttpClient> http, core::identity::IdentitySettings settings) {
    return [http = std::move(http), settings = std::move(settings)](const std::optional<std::string>& clientId) {
        return std::make_shared<core::identity::ManagedIdentityCredential>(
            http, core::identity::ManagedIdentityCredentialOptions{settings, clientId});
    };
}

MonitorSqlServices::MonitorSqlServices(SqlOpener opener, EntraCredentialFunction entra,
                                       ManagedIdentityFunction managedIdentity, SqlPasswords* passwords,
                                       std::string driver)
    : opener_(std::move(opener)),
      entra_(std::move(entra)),
      managedIdentity_(std::move(managedIdentity)),
      passwords_(passwords),
      driver_(std::move(driver)) {}

std::string MonitorSqlServices::KeyOf(const WatchedServer& server) {
    switch (server.SignIn) {
        case MonitorSignIn::ManagedIdentity: return "mi:" + server.ClientId.value_or("");
        case MonitorSignIn::Windows: return "Windows";
        case MonitorSignIn::SqlLogin: return "SqlLogin";
        case MonitorSignIn::Entra: break;
    }
    return "Entra";
}

SqlService& MonitorSqlServices::For(const WatchedServer& server) {
    std::string key = KeyOf(server);
    const std::lock_guard lock(mutex_);
    if (const auto found = services_.find(key); found != services_.end()) return *found->second;
    std::shared_ptr<core::identity::ITokenCredential> credential;
    if (server.SignIn == MonitorSignIn::Entra && entra_) credential = entra_();
    if (server.SignIn == MonitorSignIn::ManagedIdentity && managedIdentity_) credential = managedIdentity_(server.ClientId);
    auto service = std::make_unique<SqlService>(opener_, std::move(credential), passwords_, driver_);
    SqlService& made = *service;
    services_.emplace(std::move(key), std::move(service));
    return made;
}

}  // namespace wrenhold::monitor
