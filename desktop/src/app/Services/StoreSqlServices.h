#pragma once

#include "monitor/ISqlService.h"
#include "monitor/MonitorSqlServices.h"
#include "monitor/WatchedServer.h"

#include <functional>
#include <memory>
#include <mutex>

namespace wrenhold::desktop {

// The SQL services one caller of the services hub uses for its store servers: the Entra service
// (none when the servers asked for had no Entra sign-in), the plain one for Windows and SQL logins,
// and the managed-identity services, made on first use. Safe to call from any thread.
class StoreSqlServices {
public:
    using ManagedIdentityFactory = std::function<std::unique_ptr<monitor::MonitorSqlServices>()>;

    StoreSqlServices(std::shared_ptr<monitor::ISqlService> entra, std::shared_ptr<monitor::ISqlService> plain,
                     ManagedIdentityFactory managedIdentity);
    StoreSqlServices(const StoreSqlServices&) = delete;
    StoreSqlServices& operator=(const StoreSqlServices&) = delete;

    // The service that signs in to the server as the server says: Entra through the Entra service (the
    // plain one when there is none), a managed identity through a service over its credential, and
    // every other sign-in through the plain service.
    [[nodiscard]] monitor::ISqlService& For(const monitor::WatchedServer& server);

private:
    std::shared_ptr<monitor::ISqlService> entra_;
    std::shared_ptr<monitor::ISqlService> plain_;
    ManagedIdentityFactory makeManagedIdentity_;
    std::once_flag managedIdentityMade_;
    std::unique_ptr<monitor::MonitorSqlServices> managedIdentity_;
};

}  // namespace wrenhold::desktop
