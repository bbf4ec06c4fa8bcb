#include "engine/probes/mail/MailProbe.h"

#include "core/diagnostics/SecretScrubber.h"
#include "engine/probes/ExpiryWords.h"
#include "engine/probes/mail/MailWords.h"
#include "engine/probes/net/TcpPort.h"
#include "engine/probes/tls/CertificateLog.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelException.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

MailProbe::MailProbe(ProbeTls tls, const OndrelSecrets* secrets, HintFunction hint)
    : tls_(std::move(tls)), secrets_(secrets), hint_(std::move(hint)) {}

boost::asio::awaitable<ProbeResult> MailProbe::CheckAsync(const OndrelMonitor& monitor,
                                                          std::chrono::system_clock::time_point nowUtc,
                                                          core::CancelToken cancel) {
    std::optional<std::string> password;
    if (monitor.User && secrets_ != nullptr) {
        password = secrets_->Get(monitor);
    }
    if (monitor.User && !password) {
        co_return mail::Concealed(
            ProbeResult{.Up = false, .Summary = hint_(monitor), .Error = "The password is not saved.", .Failed = true},
            monitor, password);
    }
    if (std::optional<std::string> refusal = mail::Unsendable(monitor, password)) {
        co_return ProbeResult{.Up = false, .Summary = *refusal, .Error = *refusal, .Failed = true};
    }
    const std::uint16_t port = TcpPort(monitor);

    const bool implicitTls = monitor.Security == OndrelSecurity::Tls ||
                             (monitor.Security == OndrelSecurity::Auto && OndrelMonitor::IsTlsPort(monitor.Port));
    const TextProtocolTls tls{.Trust = monitor.TrustCertificate, .CaFile = tls_.CaFile, .Roots = tls_.Roots, .Log = &tls_.Certificates};
    std::optional<ProbeResult> result;
    std::exception_ptr failure;
    try {
        const auto started = std::chrono::steady_clock::now();
        TextProtocol protocol = co_await TextProtocol::ConnectAsync(
            monitor.Address, port, implicitTls, tls, cancel);
        Session session;
        if (monitor.Protocol == "imap") {
            session = co_await ImapAsync(protocol, monitor, password, cancel);
        } else if (monitor.Protocol == "pop") {
            session = co_await PopAsync(protocol, monitor, password, cancel);
        } else {
            session = co_await SmtpAsync(protocol, monitor, password, cancel);
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
        result = Describe(monitor, protocol, session, elapsed.count(), nowUtc);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        result = mail::DownResult(monitor, failure);
        if (!result) {
            std::rethrow_exception(failure);
        }
    }
    co_return mail::Concealed(std::move(*result), monitor, password);
}

boost::asio::awaitable<std::string> MailProbe::GreetingAsync(TextProtocol& protocol, const std::string& server,
                                                            bool (*accepted)(std::string_view),
                                                            std::string_view expected, core::CancelToken cancel) {
    std::optional<std::string> greeting = co_await protocol.ReadLineAsync(std::move(cancel));
    if (!greeting) {
        throw OndrelException(server + " closed the connection before greeting.");
    }
    if (!accepted(*greeting)) {
        throw OndrelException(server + " greeted with \"" + NumberedReply::Cut(*greeting) + "\", not " +
                              std::string(expected) + ".");
    }
    co_return std::move(*greeting);
}

boost::asio::awaitable<NumberedReply> MailProbe::CommandAsync(TextProtocol& protocol, std::string_view line,
                                                              std::optional<std::int32_t> expect, std::string_view name,
                                                              core::CancelToken cancel) {
    co_await protocol.WriteLineAsync(line, cancel);
    NumberedReply reply = co_await NumberedReply::ReadAsync(protocol, std::move(cancel));
    if (expect && reply.Code != *expect) {
        throw OndrelException("The server answered " + std::string(name) + " with " + reply.Words() + ", not " +
                              std::to_string(*expect) + ".");
    }
    co_return reply;
}

void MailProbe::RequireSecure(const TextProtocol& protocol, const OndrelMonitor& monitor) {
    if (protocol.Secure() || monitor.Security == OndrelSecurity::None) {
        return;
    }
    throw OndrelException(mail::Endpoint(monitor) + " offers no TLS, so the password for " + monitor.User.value_or("") +
                          " was not sent. Set \"security\": \"none\" to send it in the clear inside your own network.");
}

std::string MailProbe::Quote(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

ProbeResult MailProbe::Describe(const OndrelMonitor& monitor, const TextProtocol& protocol, const Session& session,
                                double ms, std::chrono::system_clock::time_point nowUtc) {
    std::vector<std::string> parts{"Answered on port " + std::to_string(monitor.Port) + " in " +
                                   OndrelCheck::Milliseconds(ms)};
    parts.emplace_back(protocol.Secure() ? "TLS on" : "no TLS");
    std::vector<CheckDetail> details{{.Name = "Greeting", .Value = session.Greeting},
                                     {.Name = "Security",
                                      .Value = protocol.Secure() ? protocol.Protocol().value_or("") : "none"}};
    if (monitor.User) {
        parts.push_back("signed in as " + *monitor.User);
        details.push_back({.Name = "Signed in as", .Value = *monitor.User});
    }
    if (session.Accepts) {
        parts.push_back("accepts mail for " + *session.Accepts);
        details.push_back({.Name = "Accepts mail for", .Value = *session.Accepts});
    }
    std::optional<std::int32_t> daysLeft;
    if (const std::optional<SeenCertificate>& certificate = protocol.Certificate()) {
        daysLeft = CertificateLog::DaysLeft(certificate->NotAfter, nowUtc);
        details.push_back({.Name = "Certificate expires",
                           .Value = ExpiryDetail(certificate->NotAfter, *daysLeft)});
    }
    std::string summary;
    for (const std::string& part : parts) {
        summary += summary.empty() ? part : ", " + part;
    }
    return ProbeResult{.Up = true,
                       .Summary = summary + ".",
                       .ResponseMs = ms,
                       .DaysLeft = daysLeft,
                       .Details = SharedList<CheckDetail>(std::move(details))};
}

}  // namespace wrenhold::ondrel
