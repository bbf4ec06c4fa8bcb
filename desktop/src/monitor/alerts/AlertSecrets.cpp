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

void AlertSecrets::Set(const AlertChannel& channel, std::string_view secret, const core::CancelToken& token) const {
    if (text::IsBlank(secret)) {
        throw MonitorException(fmt::format("Give the {}.", channel.SecretWords()));
    }
    if (channel.Kind == AlertChannelKind::Email) {
        store_->Set(Key(channel.Name), secret, token);
        return;
    }
    const std::string_view address = text::Trim(secret);
    if (!WebhookHost(address)) {
        throw MonitorException(fmt::format("A {} starts with https://. Copy it from {}.", channel.SecretWords(),
                                           WhereToCopy(channel.Kind)));
    }
    store_->Set(Key(channel.Name), address, token);
}

}  // namespace wrenhold::monitor::alerts
