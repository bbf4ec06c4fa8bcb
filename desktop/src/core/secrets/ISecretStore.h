#pragma once

#include "core/runtime/CancelToken.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {

// Named secrets (passwords, keys, tokens, webhook addresses) kept outside project files and logs.
// Names are compared exactly; each owner makes its own names (lower-cased where it wants case to
// be ignored). Implementations are safe to call from any thread.
//
// Each operation blocks until it is done. A cancelled token ends it at once with
// OperationCanceledException, whatever the operation otherwise reports on failure. Every
// implementation and override gives the token the same default, the none token.
class ISecretStore {
public:
    virtual ~ISecretStore() = default;

    // The saved secret, or nothing when none is saved (or the store cannot be read).
    [[nodiscard]] virtual std::optional<std::string> Get(std::string_view name, const CancelToken& token = {}) = 0;

    // Adds the secret under the name or replaces the one saved there.
    virtual void Set(std::string_view name, std::string_view secret, const CancelToken& token = {}) = 0;

    // True when a secret was saved under the name and is now gone.
    virtual bool Remove(std::string_view name, const CancelToken& token = {}) = 0;

protected:
    ISecretStore() = default;
    ISecretStore(const ISecretStore&) = default;
    ISecretStore& operator=(const ISecretStore&) = default;
};

}  // namespace wrenhold::core
