#pragma once

#include "core/http/HttpClient.h"
#include "core/identity/IdentitySettings.h"
#include "core/identity/ITokenCredential.h"
#include "monitor/SqlService.h"
#include "monitor/WatchedServer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace wrenhold::monitor {

// One SqlService per sign-in of the projects' store servers, kept for the owner's life: "Entra",
// "Windows", "SqlLogin", and "mi:" with the client id for each managed identity. Safe to call from
// any thread; callers on several threads get the same service for the same key.
class MonitorSqlServices {
public:
    // The signed-in user's credential for Entra sign-in, or none; asked once per key.
    using EntraCredentialFunction = std::function<std::shared_ptr<core::identity::ITokenCredential>()>;
    // A managed identity's credential: user-assigned with the client id, else the system-assigned one.
    using ManagedIdentityFunction =
        std::function<std::shared_ptr<core::identity::ITokenCredential>(const std::optional<std::string>& clientId)>;

    // Managed-identity credentials from the instance metadata service.
    [[nodiscard]] static ManagedIdentityFunction ManagedIdentities(std::shared_ptr<core::http::HttpClient> http,
                                                                   core::identity::IdentitySettings settings = {});

    // passwords: none for SqlPasswords::Shared(). driver: as SqlService takes it.
    MonitorSqlServices(SqlOpener opener, EntraCredentialFunction entra, ManagedIdentityFunction managedIdentity,
                       SqlPasswords* passwords = nullptr, std::string driver = {});

    // The service for the server's sign-in, made on first use.
    [[nodiscard]] SqlService& For(const WatchedServer& server);

    // The key a server's service is kept under.
    [[nodiscard]] static std::string KeyOf(const WatchedServer& server);

private:
    SqlOpener opener_;
    EntraCredentialFunction entra_;
    ManagedIdentityFunction managedIdentity_;
    SqlPasswords* passwords_;
    std::string driver_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<SqlService>> services_;
};

}  // namespace wrenhold::monitor
