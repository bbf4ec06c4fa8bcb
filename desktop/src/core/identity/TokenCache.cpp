#include "core/identity/TokenCache.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/json/JsonText.h"
#include "core/runtime/OperationCanceledException.h"

#include <boost/json/object.hpp>

#include <exception>
#include <mutex>

namespace wrenhold::core::identity {
namespace {

// One change at a time across every cache object of the process: two sign-ins that save at once
// must not drop each other's account.
std::mutex& ChangeLock() {
    static std::mutex lock;
    return lock;
}

std::string AccountName(const TokenCacheKey& key) {
    return key.Authority + "|" + key.HomeAccountId + "|" + key.ClientId;
}

// The cache's accounts; an entry that is missing or cannot be read holds none.
boost::json::object ReadAccounts(const std::optional<std::string>& entry) {
    if (!entry) return {};
    try {
        boost::json::value root = ParseJson(*entry, JsonReadOptions{});
        if (auto* object = root.if_object()) return std::move(*object);
    } catch (const std::exception&) {
        // A damaged cache only costs a new sign-in; it is replaced by the next save.
    }
    return {};
}

}  // namespace

TokenCache::TokenCache(std::shared_ptr<ISecretStore> store, std::string name)
    : store_(std::move(store)), entryName_(std::string(EntryPrefix) + name) {}

std::optional<std::string> TokenCache::FindRefreshToken(const TokenCacheKey& key, const CancelToken& cancel) const {
    const boost::json::object accounts = ReadAccounts(store_->Get(entryName_, cancel));
    const auto* token = accounts.if_contains(AccountName(key));
    if (token == nullptr || !token->is_string() || token->get_string().empty()) return std::nullopt;
    return std::string(token->get_string());
}

void TokenCache::SaveRefreshToken(const TokenCacheKey& key, std::string_view refreshToken,
                                  const CancelToken& cancel) const {
    const std::lock_guard lock(ChangeLock());
    boost::json::object accounts = ReadAccounts(store_->Get(entryName_, cancel));
    accounts[AccountName(key)] = refreshToken;
    try {
        store_->Set(entryName_, WriteCompactJson(accounts), cancel);
    } catch (const OperationCanceledException&) {
        throw;
    } catch (const std::exception&) {
        throw TokenCachePersistenceException(std::current_exception());
    }
}

}  // namespace wrenhold::core::identity
