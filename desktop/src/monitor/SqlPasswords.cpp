#include "monitor/SqlPasswords.h"

#include "core/paths/WrenholdPaths.h"
#include "core/secrets/OsSecretStore.h"
#include "core/secrets/SecureStoreUnavailableException.h"
#include "core/text/Text.h"
#include "monitor/MonitorException.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace wrenhold::monitor {
namespace {

// The trimmed, lower-cased part of a login's name; blank ones are refused by their parameter name.
std::string NamePart(std::string_view value, std::string_view parameter, std::string_view what) {
    if (text::IsBlank(value)) {
        throw std::invalid_argument(std::string(parameter) + " is blank: give the " + std::string(what) + ".");
    }
    return text::ToLower(text::Trim(value));
}

}  // namespace

SqlPasswords::SqlPasswords(std::shared_ptr<core::ISecretStore> store) : store_(std::move(store)) {
    if (!store_) throw std::invalid_argument("SQL login passwords need a secret store.");
}

SqlPasswords& SqlPasswords::Shared() {
    static SqlPasswords shared(std::make_shared<core::OsSecretStore>(core::WrenholdPaths::AppDataFolder()));
    return shared;
}

std::string SqlPasswords::Key(std::string_view server, std::string_view userName) {
    std::string key(KeyPrefix);
    key += '|';
    key += NamePart(server, "Server", "SQL Server's name");
    key += '|';
    key += NamePart(userName, "UserName", "SQL login's user name");
    return key;
}

void SqlPasswords::Set(std::string_view server, std::string_view userName, std::string_view password,
                       bool remember) {
    const std::string key = Key(server, userName);
    if (password.empty()) throw std::invalid_argument("Password is empty: give the SQL login's password.");
    {
        const std::unique_lock lock(mutex_);
        memory_.insert_or_assign(key, std::string(password));
    }
    if (!remember) {
        // Whether a copy was there, or the store could be reached at all, changes nothing: the
        // password is in memory for this run either way.
        store_->Remove(key);
        return;
    }
    try {
        store_->Set(key, password);
    } catch (const core::SecureStoreUnavailableException&) {
        throw MonitorException(std::string(UnavailableMessage), std::current_exception());
    }
}

std::optional<std::string> SqlPasswords::Get(std::string_view server, std::string_view userName) {
    std::string key = Key(server, userName);
    {
        const std::shared_lock lock(mutex_);
        if (const auto found = memory_.find(key); found != memory_.end()) return found->second;
    }
    std::optional<std::string> saved = store_->Get(key);
    if (!saved) return std::nullopt;
    const std::unique_lock lock(mutex_);
    // A Set that ran while the store was read holds the newer password; that one stays.
    return memory_.try_emplace(std::move(key), std::move(*saved)).first->second;
}

bool SqlPasswords::Forget(std::string_view server, std::string_view userName) {
    const std::string key = Key(server, userName);
    {
        const std::unique_lock lock(mutex_);
        memory_.erase(key);
    }
    return store_->Remove(key);
}

}  // namespace wrenhold::monitor
