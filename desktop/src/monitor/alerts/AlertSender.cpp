#include "monitor/alerts/AlertSender.h"

#include "monitor/HealthRules.h"
#include "monitor/MonitorException.h"
#include "monitor/MonitorText.h"
#include "monitor/alerts/AlertMailText.h"
#include "monitor/alerts/SmtpAlertMailer.h"
#include "monitor/alerts/WebhookAddress.h"
#include "monitor/alerts/WebhookFailure.h"
#include "monitor/alerts/WebhookPayloads.h"
#include "core/diagnostics/SecretScrubber.h"
#include "core/http/HttpTimeoutException.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

#include <boost/asio/ip/host_name.hpp>
#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace wrenhold::monitor::alerts {

namespace {

namespace http = core::http;
using core::diagnostics::SecretScrubber;

// How much of a webhook's answer its error quotes.
constexpr std::int32_t QuotedAnswerLength = 200;

std::string ComputerName() {
    try {
        return boost::asio::ip::host_name();
    } catch (const std::exception&) {
        return "this computer";
    }
}

// The message for a webhook that answered with a status other than success; the body is the
// webhook service's text and may echo what it was sent, so it passes the scrubber.
std::string AnswerMessage(const AlertChannel& channel, const std::string& host, const http::ResponseHead& head,
                          std::string_view body) {
    const std::string_view phrase = head.ReasonPhrase.empty() ? StandardReasonPhrase(head.StatusCode)
                                                              : std::string_view(head.ReasonPhrase);
    std::string message = fmt::format("{}'s webhook on {} answered {} {}", channel.Name, host, head.StatusCode, phrase);
    const std::string shortened = MonitorText::Shorten(text::ToValidUtf8(body), QuotedAnswerLength);
    if (shortened.empty()) {
        return message + ".";
    }
    return message + ": " + SecretScrubber::Scrub(shortened);
}

}  // namespace

AlertSender::AlertSender(core::Runtime& runtime) : AlertSender(std::make_shared<SmtpAlertMailer>(runtime)) {}

AlertSender::AlertSender(std::shared_ptr<IAlertMailer> mailer, http::HttpClientOptions clientOptions,
                         std::chrono::seconds timeout)
    : client_(std::make_shared<http::HttpClient>(std::move(clientOptions)), timeout), mailer_(std::move(mailer)) {
    if (!mailer_) {
        throw std::invalid_argument("AlertSender needs a mailer.");
    }
}

boost::asio::awaitable<void> AlertSender::SendAsync(const AlertChannel& channel, std::optional<std::string> secret,
                                                    AlertMessage message, core::CancelToken token) const {
    switch (channel.Kind) {
        case AlertChannelKind::Email:
            co_await MailAsync(channel, std::move(secret), message, std::move(token));
            co_return;
        case AlertChannelKind::Teams:
            co_await PostAsync(channel, secret.value_or(""), TeamsPayload(message), std::move(token));
            co_return;
        case AlertChannelKind::Slack:
            co_await PostAsync(channel, secret.value_or(""), SlackPayload(message), std::move(token));
            co_return;
    }
    throw std::invalid_argument("The alert channel's kind is not one this program knows.");
}

boost::asio::awaitable<void> AlertSender::MailAsync(const AlertChannel& channel, std::optional<std::string> password,
                                                    const AlertMessage& message, core::CancelToken token) const {
    std::optional<std::string> reason;
    std::exception_ptr failure;
    try {
        co_await mailer_->SendAsync(channel, std::move(password), MailSubject(message),
                                    MailBody(message, ComputerName()), std::move(token));
    } catch (const AlertMailException& e) {
        reason = SecretScrubber::Scrub(e.what());
        failure = std::current_exception();
    }
    if (reason) {
        throw MonitorException(fmt::format("{} did not take the email: {}", channel.SmtpServer.value_or(""), *reason),
                               failure);
    }
}

boost::asio::awaitable<void> AlertSender::PostAsync(const AlertChannel& channel, std::string address,
                                                    std::string payload, core::CancelToken token) const {
    // The address is the secret: only its host is ever named, and it is only ever sent over https.
    const std::optional<std::string> host = WebhookHost(address);
    if (!host) {
        throw MonitorException(fmt::format("The {} for {} is not an https address. Save it again.",
                                           channel.SecretWords(), channel.Name));
    }
    http::HttpRequest request{.Method = "POST", .Url = std::move(address), .Headers = {}, .Body = std::move(payload)};
    request.Headers.Add("Content-Type", "application/json; charset=utf-8");

    const http::RequestTimeLimit limit = client_.StartLimit(request.Url, token);
    try {
        try {
            http::HttpResponse response = co_await client_.Client().SendAsync(std::move(request), limit.Token());
            if (response.StatusCode() >= 200 && response.StatusCode() <= 299) {
                co_return;
            }
            const http::HttpBody body = co_await response.ReadBodyAsync(MaxAnswerBytes, limit.Token());
            throw MonitorException(AnswerMessage(channel, *host, response.Head(), body.Bytes));
        } catch (const core::OperationCanceledException&) {
            limit.Rethrow();
        }
    } catch (const http::HttpTimeoutException&) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(client_.Timeout());
        throw MonitorException(fmt::format("{}'s webhook on {} did not answer within {}.", channel.Name, *host,
                                           HealthRules::Plural(static_cast<std::int32_t>(seconds.count()), "second")),
                               std::current_exception());
    } catch (const http::HttpException& e) {
        throw MonitorException(fmt::format("Could not reach {}'s webhook on {} ({}).", channel.Name, *host,
                                           WebhookFailureCategory(e.CurlCode())),
                               std::current_exception());
    }
}

}  // namespace wrenhold::monitor::alerts
