#include "core/text/Text.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/probes/mail/MailWords.h"
#include "engine/project/OndrelException.h"

#include <algorithm>

namespace wrenhold::ondrel {

namespace {

// The EHLO reply offers STARTTLS when one of its lines is exactly that keyword, in any case.
bool OffersStartTls(const NumberedReply& reply) {
    return std::any_of(reply.Lines.begin(), reply.Lines.end(),
                       [](const std::string& line) { return text::EqualsIgnoreCase(line, "STARTTLS"); });
}

}  // namespace

boost::asio::awaitable<MailProbe::Session> MailProbe::SmtpAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                const std::optional<std::string>& password,
                                                                core::CancelToken cancel) {
    const std::string server = mail::Endpoint(monitor);
    const NumberedReply greeting = co_await NumberedReply::ReadAsync(protocol, cancel);
    if (greeting.Code != 220) {
        throw OndrelException(server + " greeted with " + greeting.Words() + ", not 220.");
    }
    const std::string ehlo = "EHLO " + std::string(HeloName);
    const NumberedReply hello = co_await CommandAsync(protocol, ehlo, 250, "EHLO", cancel);

    if (!protocol.Secure()) {
        const bool offered = OffersStartTls(hello);
        if (monitor.Security == OndrelSecurity::StartTls && !offered) {
            throw OndrelException(server + " does not offer STARTTLS.");
        }
        if (offered && monitor.Security != OndrelSecurity::None) {
            co_await CommandAsync(protocol, "STARTTLS", 220, "STARTTLS", cancel);
            co_await protocol.SecureAsync(cancel);
            co_await CommandAsync(protocol, ehlo, 250, "EHLO", cancel);
        }
    }

    if (monitor.User) {
        RequireSecure(protocol, monitor);
        const NumberedReply signIn = co_await CommandAsync(
            protocol, "AUTH PLAIN " + mail::SaslPlain(*monitor.User, password.value_or("")), std::nullopt, "AUTH", cancel);
        if (signIn.Code != 235) {
            throw OndrelException(server + " refused the password for " + *monitor.User + ": " + signIn.Words() + ".");
        }
    }

    if (monitor.To) {
        co_await CommandAsync(protocol, "MAIL FROM:<" + std::string(ProbeSender) + ">", 250, "MAIL FROM", cancel);
        const NumberedReply recipient =
            co_await CommandAsync(protocol, "RCPT TO:<" + *monitor.To + ">", std::nullopt, "RCPT TO", cancel);
        if (recipient.Code != 250 && recipient.Code != 251) {
            throw OndrelException(server + " does not accept mail for " + *monitor.To + ": " + recipient.Words() + ".");
        }
        co_await CommandAsync(protocol, "RSET", std::nullopt, "RSET", cancel);
    }

    co_await protocol.WriteLineAsync("QUIT", cancel);
    co_return Session{.Greeting = greeting.Words(), .Accepts = monitor.To};
}

}  // namespace wrenhold::ondrel
