#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "core/runtime/CancelToken.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace wrenhold::monitor::alerts {

// A mail that did not go out because of the mail exchange itself: the server refused it, the
// connection was lost or timed out, the server would not protect the connection as the channel
// asks, or an address of the channel does not parse. what() is the mail client's own words,
// which may quote the server.
class AlertMailException : public std::runtime_error {
public:
    explicit AlertMailException(const std::string& reason, std::exception_ptr inner = nullptr)
        : std::runtime_error(reason), inner_(std::move(inner)) {}

    [[nodiscard]] const std::exception_ptr& Inner() const noexcept { return inner_; }

private:
    std::exception_ptr inner_;
};

// Sends one alert mail through an e-mail channel's server.
class IAlertMailer {
public:
    virtual ~IAlertMailer() = default;

    // Sends the mail with the subject and plain-text body to the channel's recipients, signing in
    // with the channel's user and the password when the channel has a user. Completes when the
    // server has taken the mail; throws AlertMailException when the exchange failed and
    // OperationCanceledException when the token is cancelled.
    [[nodiscard]] virtual boost::asio::awaitable<void> SendAsync(const AlertChannel& channel,
                                                                 std::optional<std::string> password,
                                                                 std::string subject, std::string body,
                                                                 core::CancelToken token) = 0;

protected:
    IAlertMailer() = default;
    IAlertMailer(const IAlertMailer&) = default;
    IAlertMailer& operator=(const IAlertMailer&) = default;
};

}  // namespace wrenhold::monitor::alerts
