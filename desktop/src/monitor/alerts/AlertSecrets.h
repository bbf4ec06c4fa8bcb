#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecretScope.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wrenhold::monitor::alerts {

// The alert channels' secrets in a secret store: a Teams or Slack channel's webhook address, the
// SMTP password of an e-mail channel that signs in. A channel's secret is forgotten by removing
// Key(name) from Store(); safe from any thread as the store is.
//
// Made with a scope (as the desktop's test alerts are), a secret is read for use only when the
// scope's record has it for the scope's project and the channel's Destination, and a save records
// it for them; otherwise the read throws MonitorException naming the channel, and nothing is given.
class AlertSecrets {
public:
    // The store must not be null; the scope's record must outlive this object.
    explicit AlertSecrets(std::shared_ptr<core::ISecretStore> store, core::SecretScope scope = {});

    // The same store, read and saved for the scope.
    [[nodiscard]] AlertSecrets ScopedTo(core::SecretScope scope) const { return AlertSecrets(store_, std::move(scope)); }

    // Where the channel's secret goes: an e-mail channel's SMTP server and port, a webhook's host
    // (the address being the secret itself).
    [[nodiscard]] static std::string Destination(const AlertChannel& channel, std::string_view secret);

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
    core::SecretScope scope_;
};

}  // namespace wrenhold::monitor::alerts
