#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/alerts/AlertMessage.h"
#include "monitor/alerts/IAlertMailer.h"
#include "core/http/TimedHttpClient.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::monitor::alerts {

// Sends an alert message through a channel: by mail through its mailer, or posted as JSON to the
// channel's Teams or Slack webhook over https. Keeps one HTTP client for its life, which several
// posts may use at once.
class AlertSender {
public:
    // The most a webhook is given to answer, from sending to the end of its answer.
    static constexpr std::chrono::seconds DefaultTimeout{30};
    // The most of a webhook's answer that is read; only its start is ever shown.
    static constexpr std::size_t MaxAnswerBytes = 64 * 1024;

    // Sends mail through a new SmtpAlertMailer on the runtime's blocking pool, which must outlive
    // the sender; webhooks through a client that trusts the system's roots.
    explicit AlertSender(core::Runtime& runtime);

    // The mailer must not be null. The client options and the time limit are there for tests,
    // which trust their own certificate authority and cannot wait half a minute.
    explicit AlertSender(std::shared_ptr<IAlertMailer> mailer, core::http::HttpClientOptions clientOptions = {},
                         std::chrono::seconds timeout = DefaultTimeout);

    // Sends the message with the channel's secret (the webhook address, or the SMTP password).
    // Throws MonitorException, whose message is shown unchanged and never holds the secret, when
    // the mail server or the webhook did not take the message; OperationCanceledException when the
    // caller's token is cancelled.
    [[nodiscard]] boost::asio::awaitable<void> SendAsync(const AlertChannel& channel, std::optional<std::string> secret,
                                                         AlertMessage message, core::CancelToken token) const;

private:
    [[nodiscard]] boost::asio::awaitable<void> MailAsync(const AlertChannel& channel, std::optional<std::string> password,
                                                         const AlertMessage& message, core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<void> PostAsync(const AlertChannel& channel, std::string address,
                                                         std::string payload, core::CancelToken token) const;

    core::http::TimedHttpClient client_;
    std::shared_ptr<IAlertMailer> mailer_;
};

}  // namespace wrenhold::monitor::alerts
