#pragma once

#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core::identity {

// Which account's tokens: the authority's host, the account's home id and the client it signed in with.
struct TokenCacheKey {
    std::string Authority;
    std::string HomeAccountId;
    std::string ClientId;
};

// The browser sign-in's persisted token cache: the refresh tokens of the accounts that signed in,
// kept only in the secret store, as one entry named "token-cache:" and the cache's name, never in a
// file. Access tokens are short-lived and stay in the memory of the credential that got them.
//
// The calls are blocking (the secret store may talk to a keyring); run them off the I/O threads.
// Each hands its cancellation token to the store, so that a cancellation ends its wait with
// OperationCanceledException. Changes by the objects of this process are serialised; safe to use
// from any thread.
class TokenCache {
public:
    static constexpr std::string_view EntryPrefix = "token-cache:";

    TokenCache(std::shared_ptr<ISecretStore> store, std::string name);

    // The account's refresh token, or none when none is kept or the store cannot be read.
    [[nodiscard]] std::optional<std::string> FindRefreshToken(const TokenCacheKey& key,
                                                              const CancelToken& cancel) const;

    // Keeps the account's new refresh token in place of the old one. Throws
    // TokenCachePersistenceException, with the store's failure inside, when the store cannot keep it.
    void SaveRefreshToken(const TokenCacheKey& key, std::string_view refreshToken, const CancelToken& cancel) const;

private:
    std::shared_ptr<ISecretStore> store_;
    std::string entryName_;
};

}  // namespace wrenhold::core::identity
