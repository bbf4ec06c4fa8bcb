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

AlertSecrets::AlertSecrets(std::shared_ptr<core::ISecretStore> store) : store_(std::move(store)) {
    if (!store_) {
        throw std::invalid_argument("AlertSecrets needs a secret store.");
    }
}

std::string AlertSecrets::Key(std::string_view channelName) {
    return std::string(KeyPrefix) + text::ToLower(text::Trim(channelName));
}

std::optional<std::string> AlertSecrets::Get(const AlertChannel& channel, const core::CancelToken& token) const {
    return store_->Get(Key(channel.Name), token);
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
    store_->Set(Key(channel.Name), channel.Kind == AlertChannelKind::Email ? secret : text::Trim(secret), token);
}

}  // namespace wrenhold::monitor::alerts
