#include "engine/probes/tls/CertificateLog.h"

#include "core/text/Text.h"

#include <mutex>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

using core::http::CertificateProblems;
using core::http::HasProblem;

bool CertificateLog::Validate(const core::http::TlsHandshake& handshake,
                              const std::optional<CertificateEndpoint>& trustedAnyway) {
    if (!handshake.Certificate().empty() && !handshake.Host.empty()) {
        Record(handshake.Host, handshake.Port, Describe(handshake.Certificate(), handshake.Problems));
    }
    return Decide(handshake.Host, handshake.Port, handshake.Problems, trustedAnyway);
}

bool CertificateLog::Validate(std::string_view host, std::optional<std::uint16_t> port, X509* certificate,
                              CertificateProblems problems, const std::optional<CertificateEndpoint>& trustedAnyway) {
    if (certificate != nullptr && !host.empty()) {
        Record(host, port, Describe(*certificate, problems));
    }
    return Decide(host, port, problems, trustedAnyway);
}

std::optional<SeenCertificate> CertificateLog::Get(std::string_view host, std::optional<std::uint16_t> port) const {
    const std::shared_lock lock(mutex_);
    const auto found = seen_.find(Key(text::FoldCase(host), port));
    if (found == seen_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void CertificateLog::Record(std::string_view host, std::optional<std::uint16_t> port, SeenCertificate seen) {
    Key key(text::FoldCase(host), port);
    const std::unique_lock lock(mutex_);
    seen_.insert_or_assign(std::move(key), std::move(seen));
}

bool CertificateLog::Decide(std::string_view host, std::optional<std::uint16_t> port, CertificateProblems problems,
                            const std::optional<CertificateEndpoint>& trustedAnyway) {
    if (problems == CertificateProblems::None) {
        return true;
    }
    return !host.empty() && trustedAnyway && Covers(*trustedAnyway, host, port);
}

bool CertificateLog::Covers(const CertificateEndpoint& trusted, std::string_view host,
                            std::optional<std::uint16_t> port) {
    return text::EqualsIgnoreCase(trusted.Host, host) && (!trusted.Port || trusted.Port == port);
}

std::int32_t CertificateLog::DaysLeft(std::chrono::sys_seconds notAfter, std::chrono::system_clock::time_point nowUtc) {
    // Counted in whole seconds, which reach the year 9999 where nanoseconds would overflow. As
    // notAfter is a whole second, rounding now up to one keeps the count exact.
    const std::chrono::seconds left = notAfter - std::chrono::ceil<std::chrono::seconds>(nowUtc);
    return static_cast<std::int32_t>(std::chrono::floor<std::chrono::days>(left).count());
}

std::optional<std::string> CertificateLog::Problem(CertificateProblems errors, std::string_view host) {
    if (errors == CertificateProblems::None) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    if (HasProblem(errors, CertificateProblems::NameMismatch)) {
        parts.push_back("it is not for " + std::string(host));
    }
    if (HasProblem(errors, CertificateProblems::ChainErrors)) {
        parts.emplace_back("it is not trusted, as its chain does not lead to a trusted root, or it has expired");
    }
    if (HasProblem(errors, CertificateProblems::NotShown)) {
        parts.emplace_back("the server showed none");
    }
    std::string words = "The certificate is not valid: ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            words += ", and ";
        }
        words += parts[i];
    }
    return words + ".";
}

}  // namespace wrenhold::ondrel
