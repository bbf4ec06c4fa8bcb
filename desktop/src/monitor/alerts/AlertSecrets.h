#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::monitor::alerts {

// The alert channels' secrets in a secret store: a Teams or Slack channel's webhook address, the
// SMTP password of an e-mail channel that signs in. A channel's secret is forgotten by removing
// Key(name) from Store(); safe from any thread as the store is.
class AlertSecrets {
public:
    // The store must not be null.
    explicit AlertSecrets(std::shared_ptr<core::ISecretStore> store);

    // "monitor-alert:" and the channel's name, trimmed and lower-cased.
    [[nodiscard]] static std::string Key(std::string_view channelName);

    [[nodiscard]] core::ISecretStore& Store() const noexcept { return *store_; }

    // The saved secret, or nothing. Failures of the store pass through.
    [[nodiscard]] std::optional<std::string> Get(const AlertChannel& channel, const core::CancelToken& token = {}) const;

    // Why the secret cannot be right for the channel, as a sentence that says what to do; none for
    // one that can be saved.
    [[nodiscard]] static std::optional<std::string> Problem(const AlertChannel& channel, std::string_view secret);

    // Checks and saves the secret: a webhook address trimmed, which must be an absolute https
    // address; an SMTP password as given, spaces and all. Throws MonitorException with the problem,
    // which is shown unchanged, for a secret that cannot be right; failures of the store pass through.
    void Set(const AlertChannel& channel, std::string_view secret, const core::CancelToken& token = {}) const;

private:
    std::shared_ptr<core::ISecretStore> store_;
};

}  // namespace wrenhold::monitor::alerts
