#include "engine/probes/ftp/FtpProbe.h"

#include "engine/probes/ExpiryWords.h"
#include "engine/probes/mail/MailProbe.h"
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

namespace {

// The port that starts TLS from the first byte under security Auto; the mail ports do not count.
constexpr std::int32_t ImplicitTlsPort = 990;

std::string UserOf(const OndrelMonitor& monitor) { return monitor.User.value_or("anonymous"); }

std::string FolderOf(const OndrelMonitor& monitor) { return monitor.Path.value_or("the sign-in folder"); }

// Sends one command and gives its reply, whatever its code: each step judges the code itself.
boost::asio::awaitable<NumberedReply> SendAsync(TextProtocol& protocol, std::string_view line, std::string_view name,
                                                core::CancelToken cancel) {
    co_return co_await MailProbe::CommandAsync(protocol, line, std::nullopt, name, std::move(cancel));
}

}  // namespace

FtpProbe::FtpProbe(core::Runtime& runtime, ProbeTls tls, const OndrelSecrets* secrets, HintFunction hint)
    : runtime_(runtime), tls_(std::move(tls)), secrets_(secrets), hint_(std::move(hint)) {}

boost::asio::awaitable<ProbeResult> FtpProbe::CheckAsync(const OndrelMonitor& monitor,
                                                         std::chrono::system_clock::time_point nowUtc,
                                                         core::CancelToken cancel) {
    if (monitor.Protocol == "sftp" && monitor.User) {
        co_return co_await SftpAsync(monitor, std::move(cancel));
    }
    if (monitor.Protocol == "sftp") {
        co_return co_await SshAsync(monitor, std::move(cancel));
    }
    std::optional<std::string> password;
    if (!monitor.User) {
        password = std::string(AnonymousPassword);
    } else if (secrets_ != nullptr) {
        password = secrets_->Get(monitor);
    }
    if (!password) {
        co_return mail::Concealed(
            ProbeResult{.Up = false, .Summary = hint_(monitor), .Error = "The password is not saved.", .Failed = true},
            monitor, password);
    }
    if (std::optional<std::string> refusal = mail::Unsendable(monitor, password)) {
        co_return ProbeResult{.Up = false, .Summary = *refusal, .Error = *refusal, .Failed = true};
    }
    const std::uint16_t port = TcpPort(monitor);

    const bool implicitTls = monitor.Security == OndrelSecurity::Tls ||
                             (monitor.Security == OndrelSecurity::Auto && monitor.Port == ImplicitTlsPort);
    const TextProtocolTls tls{.Trust = monitor.TrustCertificate, .CaFile = tls_.CaFile, .Roots = tls_.Roots, .Log = &tls_.Certificates};
    std::optional<ProbeResult> result;
    std::exception_ptr failure;
    try {
        const auto started = std::chrono::steady_clock::now();
        TextProtocol protocol = co_await TextProtocol::ConnectAsync(monitor.Address, port, implicitTls, tls, cancel);
        const NumberedReply greeting = co_await NumberedReply::ReadAsync(protocol, cancel);
        if (greeting.Code != 220) {
            throw OndrelException(mail::Endpoint(monitor) + " greeted with " + greeting.Words() + ", not 220.");
        }
        co_await SecureAsync(protocol, monitor, cancel);
        co_await SignInAsync(protocol, monitor, *password, cancel);
        if (monitor.Path) {
            const NumberedReply changed = co_await SendAsync(protocol, "CWD " + *monitor.Path, "CWD", cancel);
            if (changed.Code != 250) {
                throw OndrelException(mail::Endpoint(monitor) + " has no folder " + *monitor.Path + " for " +
                                      UserOf(monitor) + ": " + changed.Words() + ".");
            }
        }
        // The data connection trusts what the control connection trusts; its certificate is the
        // same server's, already recorded.
        const TextProtocolTls dataTls{.Trust = tls.Trust, .CaFile = tls.CaFile, .Roots = tls.Roots, .Log = nullptr};
        const Listing listing = co_await ListAsync(protocol, dataTls, cancel);
        co_await protocol.WriteLineAsync("QUIT", cancel);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
        result = Describe(monitor, protocol, greeting, listing, elapsed.count(), nowUtc);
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

boost::asio::awaitable<void> FtpProbe::SecureAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                   core::CancelToken cancel) {
    if (!protocol.Secure()) {
        if (monitor.Security == OndrelSecurity::None) {
            co_return;
        }
        const bool required = monitor.Protocol == "ftps" || monitor.Security == OndrelSecurity::StartTls;
        const NumberedReply offered = co_await SendAsync(protocol, "AUTH TLS", "AUTH TLS", cancel);
        if (offered.Code != 234) {
            if (required) {
                throw OndrelException(mail::Endpoint(monitor) + " does not offer TLS: " + offered.Words() + ".");
            }
            co_return;
        }
        co_await protocol.SecureAsync(cancel);
    }
    // Over TLS, from the first byte or after AUTH TLS, the data connection is protected too: a
    // server leaves it in the clear until PROT P, even under implicit TLS. The replies tell nothing
    // that the listing will not.
    co_await SendAsync(protocol, "PBSZ 0", "PBSZ", cancel);
    co_await SendAsync(protocol, "PROT P", "PROT", std::move(cancel));
}

boost::asio::awaitable<void> FtpProbe::SignInAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                   const std::string& password, core::CancelToken cancel) {
    if (monitor.User) {
        MailProbe::RequireSecure(protocol, monitor);
    }
    const std::string user = UserOf(monitor);
    const NumberedReply named = co_await SendAsync(protocol, "USER " + user, "USER", cancel);
    if (named.Code == 230) {
        co_return;
    }
    if (named.Code != 331) {
        throw OndrelException(mail::Endpoint(monitor) + " refused the user " + user + ": " + named.Words() + ".");
    }
    const NumberedReply signedIn = co_await SendAsync(protocol, "PASS " + password, "PASS", std::move(cancel));
    if (signedIn.Code != 230) {
        throw OndrelException(mail::Endpoint(monitor) + " refused the password for " + user + ": " +
                              signedIn.Words() + ".");
    }
}

ProbeResult FtpProbe::Describe(const OndrelMonitor& monitor, const TextProtocol& protocol,
                               const NumberedReply& greeting, const Listing& listing, double ms,
                               std::chrono::system_clock::time_point nowUtc) {
    const std::string user = UserOf(monitor);
    const std::string folder = FolderOf(monitor);
    std::string summary = "Signed in as " + user + " on port " + std::to_string(monitor.Port) + " in " +
                          OndrelCheck::Milliseconds(ms) + ", " + (protocol.Secure() ? "TLS on" : "no TLS") + ", ";
    std::vector<CheckDetail> details{
        {.Name = "Greeting", .Value = greeting.Text()},
        {.Name = "Security", .Value = protocol.Secure() ? protocol.Protocol().value_or("") : "none"},
        {.Name = "Signed in as", .Value = user}};
    if (listing.Problem) {
        // The problem ends with its own full stop.
        summary += "but " + folder + " could not be listed. " + *listing.Problem;
        details.push_back({.Name = "Listing", .Value = *listing.Problem});
    } else {
        summary += std::to_string(listing.Entries) + (listing.Entries == 1 ? " entry" : " entries") + " in " +
                   folder + ".";
        details.push_back({.Name = "Entries", .Value = std::to_string(listing.Entries) + " in " + folder});
    }
    std::optional<std::int32_t> daysLeft;
    if (const std::optional<SeenCertificate>& certificate = protocol.Certificate()) {
        daysLeft = CertificateLog::DaysLeft(certificate->NotAfter, nowUtc);
        details.push_back({.Name = "Certificate expires", .Value = ExpiryDetail(certificate->NotAfter, *daysLeft)});
    }
    return ProbeResult{.Up = true,
                       .Summary = std::move(summary),
                       .ResponseMs = ms,
                       .DaysLeft = daysLeft,
                       .Details = SharedList<CheckDetail>(std::move(details)),
                       .Degraded = listing.Problem.has_value()};
}

}  // namespace wrenhold::ondrel
