#include "engine/probes/certificate/CertificateProbe.h"

#include "core/net/IpAddress.h"
#include "core/net/TrustStore.h"
#include "core/runtime/WithCancel.h"
#include "engine/probes/ExpiryWords.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/net/TcpPort.h"
#include "engine/probes/tls/CertificateLog.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelCheck.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace wrenhold::ondrel {
namespace {

using boost::asio::ip::tcp;
namespace ssl = boost::asio::ssl;

std::unique_ptr<ssl::context> NewContext() {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    // The roots are given to each connection (see CheckAsync). The chain is verified so that its
    // problems are known, and the certificate is accepted whatever they are: the check reports them
    // rather than failing on them.
    context->set_verify_mode(ssl::verify_peer);
    context->set_verify_callback([](bool, ssl::verify_context&) { return true; });
    // The default suites, then the anonymous ones after every other, so that a server that shows no
    // certificate completes its handshake and is reported as such ("!" in DEFAULT would remove them
    // for good, hence "-"). Nothing is sent over the connection, so what the suites would protect
    // does not matter here; security level 0 is what lets anonymous suites be offered at all.
    if (SSL_CTX_set_cipher_list(context->native_handle(), "ALL:-COMPLEMENTOFDEFAULT:!eNULL:aNULL:@SECLEVEL=0") != 1) {
        throw std::runtime_error("OpenSSL did not take the certificate probe's cipher list.");
    }
    return context;
}

// The negotiated protocol by the names the checks have always shown.
std::string ProtocolName(const SSL* connection) {
    switch (SSL_version(connection)) {
    case TLS1_VERSION:
        return "Tls";
    case TLS1_1_VERSION:
        return "Tls11";
    case TLS1_2_VERSION:
        return "Tls12";
    case TLS1_3_VERSION:
        return "Tls13";
    default:
        return SSL_get_version(connection);
    }
}

// SSL_set_tlsext_host_name, spelled out: the macro casts in the old style. OpenSSL copies the name.
bool SendServerName(SSL* connection, const std::string& name) {
    return SSL_ctrl(connection, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char*>(name.c_str())) == 1;
}

std::string Endpoint(const OndrelMonitor& monitor) { return fmt::format("{}:{}", monitor.Address, monitor.Port); }

// A check that did not get as far as a certificate.
ProbeResult Down(std::string summary, std::string error) {
    return ProbeResult{.Up = false, .Summary = std::move(summary), .Error = std::move(error)};
}

// Handshake failures that the TLS layer itself reports (no protocol or cipher in common, an alert,
// an answer that is no TLS) apart from the connection simply ending.
bool IsTlsFailure(const boost::system::error_code& error) {
    return error.category() == boost::asio::error::get_ssl_category() ||
           (error.category() == ssl::error::get_stream_category() && error != ssl::error::stream_truncated);
}

ProbeResult HandshakeFailed(const OndrelMonitor& monitor, const boost::system::error_code& error) {
    std::string reason = UrlProbe::Reason(error.message());
    std::string summary =
        IsTlsFailure(error)
            ? fmt::format("The TLS handshake with {} failed. {}", Endpoint(monitor), reason)
            : fmt::format("{} closed the connection during the handshake, so it may not speak TLS. {}", Endpoint(monitor),
                          reason);
    return Down(std::move(summary), std::move(reason));
}

ProbeResult Judged(const OndrelMonitor& monitor, const SeenCertificate& seen, const std::string& protocol, double ms,
                   std::chrono::system_clock::time_point nowUtc) {
    const std::int32_t days = CertificateLog::DaysLeft(seen.NotAfter, nowUtc);
    const std::string date = ExpiryDate(seen.NotAfter);
    const std::optional<std::string> problem = CertificateLog::Problem(seen.Errors, monitor.Address);
    return ProbeResult{
        .Up = !problem,
        .Summary = problem ? fmt::format("{} Issued to {} by {}, expires {}.", *problem, seen.Subject, seen.Issuer, date)
                           : fmt::format("Expires {}, on {}. Issued to {} by {}.", OndrelCheck::DaysLeftWords(days), date,
                                         seen.Subject, seen.Issuer),
        .ResponseMs = ms,
        .DaysLeft = days,
        .Error = problem,
        .Details = SharedList<CheckDetail>{{.Name = "Issued to", .Value = seen.Subject},
                                           {.Name = "Issued by", .Value = seen.Issuer},
                                           {.Name = "Expires", .Value = ExpiryDetail(seen.NotAfter, days)},
                                           {.Name = "Protocol", .Value = protocol}},
    };
}

}  // namespace

CertificateProbe::CertificateProbe(ProbeTls tls)
    : context_(NewContext()),
      certificates_(tls.Certificates),
      caFile_(std::move(tls.CaFile)),
      roots_(core::net::TrustStore::OrProcess(tls.Roots)) {}

CertificateProbe::~CertificateProbe() = default;

boost::asio::awaitable<ProbeResult> CertificateProbe::CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) {
    const std::uint16_t port = TcpPort(monitor);
    const auto started = std::chrono::steady_clock::now();
    // The stream only borrows the connection, so the connection outlives it on every path.
    const auto executor = co_await boost::asio::this_coro::executor;
    tcp::socket connection(executor);
    try {
        const auto endpoints = co_await ResolveEndpointsAsync(monitor.Address, port, cancel);
        co_await boost::asio::async_connect(connection, endpoints, core::WithCancel(cancel));
    } catch (const boost::system::system_error& e) {
        const std::string message = e.code().message();
        co_return Down(fmt::format("Could not connect to {}. {}", Endpoint(monitor), UrlProbe::Reason(message)), message);
    }

    ssl::stream<tcp::socket&> stream(connection, *context_);
    // The roots as they are now, read again only when their files have changed. What
    // SSL_set1_verify_cert_store does, without the macro's C cast; the connection takes a reference
    // of its own.
    const core::net::TrustedRoots roots = roots_.Roots(caFile_);
    if (SSL_ctrl(stream.native_handle(), SSL_CTRL_SET_VERIFY_CERT_STORE, 1, roots.get()) != 1) {
        throw std::bad_alloc();
    }
    // Servers pick the certificate by the name sent; an IP address is never sent as a name.
    if (!core::IsIpAddress(monitor.Address) && !SendServerName(stream.native_handle(), monitor.Address)) {
        throw std::invalid_argument(fmt::format("{} cannot be sent as a TLS server name.", monitor.Address));
    }
    try {
        co_await stream.async_handshake(ssl::stream_base::client, core::WithCancel(cancel));
    } catch (const boost::system::system_error& e) {
        co_return HandshakeFailed(monitor, e.code());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    SSL* tls = stream.native_handle();
    X509* certificate = SSL_get0_peer_certificate(tls);
    if (certificate == nullptr) {
        co_return ProbeResult{
            .Up = false,
            .Summary = fmt::format("Connected to {}, but it showed no certificate.", Endpoint(monitor)),
            .ResponseMs = ms,
        };
    }
    const auto problems = CertificateLog::ProblemsOf(certificate, SSL_get_verify_result(tls), monitor.Address);
    const SeenCertificate seen = CertificateLog::Describe(*certificate, problems);
    certificates_.Record(monitor.Address, port, seen);
    co_return Judged(monitor, seen, ProtocolName(tls), ms, nowUtc);
}

}  // namespace wrenhold::ondrel
