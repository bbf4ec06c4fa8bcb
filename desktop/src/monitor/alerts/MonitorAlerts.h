#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/alerts/AlertDelivery.h"
#include "monitor/alerts/AlertMessage.h"
#include "monitor/alerts/AlertSecrets.h"
#include "monitor/alerts/AlertSender.h"
#include "monitor/alerts/AlertSettings.h"
#include "monitor/alerts/AlertTracker.h"
#include "core/runtime/CancelToken.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::monitor::alerts {

// Delivers messages through a project's alert channels and reports each outcome as an
// AlertDelivery rather than failing: a missing secret, a mail server's refusal or a webhook's
// error become the delivery's error text. Keeps nothing between deliveries.
class MonitorAlerts {
public:
    // The project's name and its file's name (without folder); the product's name for the test
    // message; the command that saves a channel's secret, and the collector service it serves, if
    // any, for the missing-secret message. The secrets and the sender must not be null.
    MonitorAlerts(std::string projectName, std::string projectFile, std::string product, std::string secretCommand,
                  AlertSettings settings, std::shared_ptr<const AlertSecrets> secrets,
                  std::shared_ptr<const AlertSender> sender, std::optional<std::string> serviceName,
                  AlertTracker tracker);

    // Sends the channel the test message, counted as one alert.
    [[nodiscard]] boost::asio::awaitable<AlertDelivery> TestAsync(const AlertChannel& channel,
                                                                  core::CancelToken token) const;

    // Sends the message through the channel. The caller's cancellation passes through as
    // OperationCanceledException; any other failure that is not the channel's own passes too.
    [[nodiscard]] boost::asio::awaitable<AlertDelivery> DeliverAsync(const AlertChannel& channel, AlertMessage message,
                                                                     std::int32_t alerts, core::CancelToken token) const;

private:
    [[nodiscard]] std::string MissingSecretMessage(const AlertChannel& channel) const;

    std::string projectName_;
    std::string projectFile_;
    std::string product_;
    std::string secretCommand_;
    AlertSettings settings_;
    std::shared_ptr<const AlertSecrets> secrets_;
    std::shared_ptr<const AlertSender> sender_;
    std::optional<std::string> serviceName_;
    AlertTracker tracker_;
};

}  // namespace wrenhold::monitor::alerts
