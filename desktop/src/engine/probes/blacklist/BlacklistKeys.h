#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStore.h"

namespace wrenhold::ondrel {

// The access keys of the DNS blacklists that take one, read from the secret store. This program
// only reads them; the command-line tool keeps them. Holds the store only, never a copy of a key;
// safe to use from any thread, as the store serialises its operations.
class BlacklistKeys {
public:
    // The store must outlive this object.
    explicit BlacklistKeys(core::ISecretStore& store) noexcept : store_(store) {}

    // The secret's name of a list's key name: "ondrel-list-key:" and the name trimmed and in
    // lower case, so that "Spamhaus" and "spamhaus " share one key.
    [[nodiscard]] static std::string Key(std::string_view keyName);

    // The key kept under the key name, or none when nothing is kept (or the store cannot be read).
    [[nodiscard]] std::optional<std::string> Get(std::string_view keyName, const core::CancelToken& token = {}) const;

private:
    core::ISecretStore& store_;
};

}  // namespace wrenhold::ondrel
