#include "app/Services/StoreSqlServices.h"

#include <utility>

namespace wrenhold::desktop {

StoreSqlServices::StoreSqlServices(std::shared_ptr<monitor::ISqlService> entra,
                                   std::shared_ptr<monitor::ISqlService> plain,
                                   ManagedIdentityFactory managedIdentity)
    : entra_(std::move(entra)), plain_(std::move(plain)), makeManagedIdentity_(std::move(managedIdentity)) {}

monitor::ISqlService& StoreSqlServices::For(const monitor::WatchedServer& server) {
    switch (server.SignIn) {
        case monitor::MonitorSignIn::Entra:
            return entra_ ? *entra_ : *plain_;
        case monitor::MonitorSignIn::ManagedIdentity:
            std::call_once(managedIdentityMade_, [this] { managedIdentity_ = makeManagedIdentity_(); });
            return managedIdentity_->For(server);
        case monitor::MonitorSignIn::Windows:
        case monitor::MonitorSignIn::SqlLogin:
            break;
    }
    return *plain_;
}

}  // namespace wrenhold::desktop
