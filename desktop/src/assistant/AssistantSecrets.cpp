#include "assistant/AssistantSecrets.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantSettings.h"
#include "core/secrets/SecureStoreUnavailableException.h"
#include "core/text/Text.h"

#include <exception>
#include <stdexcept>

namespace wrenhold::assistant {

AssistantSecrets::AssistantSecrets(std::shared_ptr<core::ISecretStore> store) : store_(std::move(store)) {
    if (!store_) throw std::invalid_argument("The assistant's secret store is missing.");
}

std::string AssistantSecrets::Key(AssistantProvider provider) {
    return "assistant-key:" + text::ToLower(AssistantSettings::NameOf(provider));
}

std::optional<std::string> AssistantSecrets::Saved(AssistantProvider provider, const core::CancelToken& token) const {
    const std::optional<std::string> saved = store_->Get(Key(provider), token);
    // An empty key would go out as an empty key header and fail at the provider with a less
    // helpful answer than "not saved".
    return text::TrimmedOrNone(saved);
}

bool AssistantSecrets::Has(AssistantProvider provider, const core::CancelToken& token) const {
    return Saved(provider, token).has_value();
}

void AssistantSecrets::Set(AssistantProvider provider, std::string_view key, const core::CancelToken& token) const {
    if (text::IsBlank(key)) throw AssistantException("The key is empty.");
    try {
        store_->Set(Key(provider), text::Trim(key), token);
    } catch (const core::SecureStoreUnavailableException&) {
        throw AssistantException(
            "The key could not be kept: the system's secure store cannot be reached. On Linux, install and unlock a "
            "keyring such as gnome-keyring.",
            std::current_exception());
    }
}

}  // namespace wrenhold::assistant
