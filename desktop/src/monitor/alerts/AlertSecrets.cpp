#include "monitor/alerts/AlertSecrets.h"

#include "monitor/MonitorException.h"
#include "monitor/alerts/WebhookAddress.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace wrenhold::monitor::alerts {

namespace {

constexpr std::string_view KeyPrefix = "monitor-alert:";

std::string_view WhereToCopy(AlertChannelKind kind) {
    return kind == AlertChannelKind::Teams ? "the Teams workflow or connector" : "the Slack app's Incoming Webhooks page";
}

}  // namespace

AlertSecrets::AlertSecrets(std::shared_ptr<core::ISecretStore> store, core::SecretScope scope)
    : store_(std::move(store)), scope_(std::move(scope)) {
    if (!store_) {
        throw std::invalid_argument("AlertSecrets needs a secret store.");
    }
}

std::string AlertSecrets::Key(std::string_view channelName) {
    return std::string(KeyPrefix) + text::ToLower(text::Trim(channelName));
}

std::string AlertSecrets::Destination(const AlertChannel& channel, std::string_view secret) {
    if (channel.Kind == AlertChannelKind::Email) {
        return core::SecretScope::Destination(channel.SmtpServer.value_or(""), channel.Port);
    }
    return WebhookHost(text::Trim(secret)).value_or("");
}

std::optional<std::string> AlertSecrets::Get(const AlertChannel& channel, const core::CancelToken& token) const {
    const std::string name = Key(channel.Name);
    std::optional<std::string> secret = store_->Get(name, token);
    if (secret && !scope_.Allows(name, Destination(channel, *secret), token)) {
        throw MonitorException(fmt::format("The {} for {} was saved for another project or server; save it again "
                                           "with Save secret... to use it here.",
                                           channel.SecretWords(), channel.Name));
    }
    return secret;
}

std::optional<std::string> AlertSecrets::Problem(const AlertChannel& channel, std::string_view secret) {
    if (text::IsBlank(secret)) return fmt::format("Give the {}.", channel.SecretWords());
    if (channel.Kind != AlertChannelKind::Email && !WebhookHost(text::Trim(secret))) {
        return fmt::format("A {} starts with https://. Copy it from {}.", channel.SecretWords(),
                           WhereToCopy(channel.Kind));
    }
    return std::nullopt;
}

void AlertSecrets::Set(const AlertChannel& channel, std::string_view secret, const core::CancelToken& token) const {
    if (const std::optional<std::string> problem = Problem(channel, secret)) throw MonitorException(*problem);
    // A webhook address is kept trimmed; a password as given.
    const std::string_view stored = channel.Kind == AlertChannelKind::Email ? secret : text::Trim(secret);
    const std::string name = Key(channel.Name);
    scope_.Save({name}, Destination(channel, stored), [&] { store_->Set(name, stored, token); }, token);
}

}  // namespace wrenhold::monitor::alerts
