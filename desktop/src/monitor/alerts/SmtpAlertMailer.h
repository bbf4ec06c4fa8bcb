#pragma once

#include "monitor/alerts/IAlertMailer.h"
#include "core/runtime/Runtime.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace wrenhold::monitor::alerts {

// Sends alert mails through the channel's SMTP server with libcurl, one new connection per mail.
// A StartTls channel requires STARTTLS, with the server's certificate and host name verified. It signs in only over TLS: a channel without
// encryption that has a user is refused before anything is sent. The connection runs on the
// runtime's blocking pool.
class SmtpAlertMailer final : public IAlertMailer {
public:
    // The most one mail may take, from connecting to the server's last answer.
    static constexpr std::chrono::milliseconds DefaultTimeout{30000};

    // The runtime must outlive the mailer. A CA file, when given, is the only root trusted
    // instead of the system's store (for tests).
    explicit SmtpAlertMailer(core::Runtime& runtime, std::optional<std::filesystem::path> caFile = std::nullopt,
                             std::chrono::milliseconds timeout = DefaultTimeout);

    [[nodiscard]] boost::asio::awaitable<void> SendAsync(const AlertChannel& channel, std::optional<std::string> password,
                                                         std::string subject, std::string body,
                                                         core::CancelToken token) override;

private:
    core::Runtime& runtime_;
    std::optional<std::filesystem::path> caFile_;
    std::chrono::milliseconds timeout_;
};

}  // namespace wrenhold::monitor::alerts
