#include "monitor/alerts/MonitorAlerts.h"

#include "monitor/MonitorException.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace wrenhold::monitor::alerts {

MonitorAlerts::MonitorAlerts(std::string projectName, std::string projectFile, std::string product,
                             std::string secretCommand, AlertSettings settings,
                             std::shared_ptr<const AlertSecrets> secrets, std::shared_ptr<const AlertSender> sender,
                             std::optional<std::string> serviceName, AlertTracker tracker)
    : projectName_(std::move(projectName)),
      projectFile_(std::move(projectFile)),
      product_(std::move(product)),
      secretCommand_(std::move(secretCommand)),
      settings_(std::move(settings)),
      secrets_(std::move(secrets)),
      sender_(std::move(sender)),
      serviceName_(std::move(serviceName)),
      tracker_(std::move(tracker)) {
    if (!secrets_ || !sender_) {
        throw std::invalid_argument("MonitorAlerts needs the channels' secrets and a sender.");
    }
}

boost::asio::awaitable<AlertDelivery> MonitorAlerts::TestAsync(const AlertChannel& channel,
                                                               core::CancelToken token) const {
    AlertMessage message{
        .Title = fmt::format("{}, {}: test", product_, projectName_),
        .Lines = {{HealthState::Ok,
                   fmt::format("This is a test from {}. Alerts for {} will come here.", product_, projectName_)}}};
    co_return co_await DeliverAsync(channel, std::move(message), 1, std::move(token));
}

boost::asio::awaitable<AlertDelivery> MonitorAlerts::DeliverAsync(const AlertChannel& channel, AlertMessage message,
                                                                  std::int32_t alerts, core::CancelToken token) const {
    const auto failed = [&](std::string error) {
        return AlertDelivery{.Channel = channel.Name, .Alerts = alerts, .Error = std::move(error)};
    };
    std::optional<std::string> secret;
    if (channel.NeedsSecret()) {
        try {
            secret = secrets_->Get(channel, token);
        } catch (const core::OperationCanceledException&) {
            throw;
        } catch (const MonitorException& e) {
            // A secret saved for another project or server: the message says so and what to do.
            co_return failed(e.what());
        } catch (const std::exception& e) {
            co_return failed(fmt::format("Could not read the {} for {}: {}", channel.SecretWords(), channel.Name,
                                         e.what()));
        }
        if (!secret) {
            co_return failed(MissingSecretMessage(channel));
        }
    }
    std::optional<std::string> error;
    try {
        co_await sender_->SendAsync(channel, std::move(secret), std::move(message), std::move(token));
    } catch (const MonitorException& e) {
        error = e.what();
    }
    if (error) {
        co_return failed(std::move(*error));
    }
    co_return AlertDelivery{.Channel = channel.Name, .Alerts = alerts, .Error = std::nullopt};
}

std::string MonitorAlerts::MissingSecretMessage(const AlertChannel& channel) const {
    // The command is for pasting into a shell, so every value the project supplies is quoted as
    // the shell needs it: a name holding a quote or a "$" cannot break out of its word.
    const std::string service =
        serviceName_ ? " --service " + text::ShellWordAs(text::ShellStyle::Bare, *serviceName_) : std::string();
    return fmt::format("The {} for {} is not saved. Save it with: {}{} --project {} --channel {}",
                       channel.SecretWords(), channel.Name, secretCommand_, service,
                       text::ShellWordAs(text::ShellStyle::Bare, projectFile_),
                       text::ShellWordAs(text::ShellStyle::DoubleQuoted, channel.Name));
}

}  // namespace wrenhold::monitor::alerts
