#pragma once

#include "assistant/AssistantEnums.h"
#include "core/secrets/ISecretStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::assistant {

// The providers' API keys in the system's secret store, one per provider, and nowhere else: no
// message, log line or file ever holds one. A key is forgotten by removing Key(provider) from Store().
// A saved key that is empty or only white space counts as no key everywhere.
class AssistantSecrets {
public:
    // The store must not be null.
    explicit AssistantSecrets(std::shared_ptr<core::ISecretStore> store);

    // "assistant-key:" and the provider's name in lower case.
    [[nodiscard]] static std::string Key(AssistantProvider provider);

    [[nodiscard]] core::ISecretStore& Store() const noexcept { return *store_; }

    // The saved key, trimmed, or none when none is saved, it is blank, or the store cannot be read.
    [[nodiscard]] std::optional<std::string> Saved(AssistantProvider provider, const core::CancelToken& token = {}) const;

    // True when Saved gives a key.
    [[nodiscard]] bool Has(AssistantProvider provider, const core::CancelToken& token = {}) const;

    // Saves the key trimmed. AssistantException when it is blank (the saved key stays) or when the
    // system's secure store cannot be reached (with the store's failure inside).
    void Set(AssistantProvider provider, std::string_view key, const core::CancelToken& token = {}) const;

private:
    std::shared_ptr<core::ISecretStore> store_;
};

}  // namespace wrenhold::assistant
