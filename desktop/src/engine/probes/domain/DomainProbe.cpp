#include "engine/probes/domain/DomainProbe.h"

#include "core/http/HttpAnswerTooLargeException.h"
#include "core/http/HttpClient.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/text/Charset.h"
#include "core/text/Text.h"
#include "engine/probes/ExpiryWords.h"
#include "engine/probes/tls/CertificateLog.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelCheck.h"

#include <boost/json/value.hpp>
#include <fmt/format.h>

#include <utility>

namespace wrenhold::ondrel {
namespace {

// A check that could not learn the expiry.
ProbeResult NotLearned(std::string summary, std::string error) {
    return ProbeResult{.Up = false, .Summary = std::move(summary), .Error = std::move(error), .Failed = true};
}

ProbeResult NoRecord(const std::string& domain) {
    return NotLearned(fmt::format("RDAP has no record for {}. Its registry may not publish RDAP, or the domain is "
                                  "not registered.",
                                  domain),
                      "No RDAP record.");
}

ProbeResult OtherStatus(const std::string& domain, int status) {
    return NotLearned(fmt::format("RDAP answered {} for {}, so its expiry could not be read.", status, domain),
                      fmt::format("RDAP answered {}.", status));
}

ProbeResult Unreachable(const std::string& domain, const std::exception_ptr& error) {
    std::string reason = UrlProbe::Reason(error);
    std::string summary = fmt::format("RDAP could not be reached, so the expiry of {} could not be read. {}", domain, reason);
    return NotLearned(std::move(summary), std::move(reason));
}

ProbeResult Unreadable(const std::string& domain) {
    return NotLearned(fmt::format("The RDAP record for {} could not be read.", domain),
                      "The RDAP record is not valid JSON.");
}

ProbeResult UnknownCharset(const std::string& domain, const text::UnknownCharsetException& error) {
    return NotLearned(fmt::format("The RDAP record for {} could not be read. {}", domain, error.what()), error.what());
}

ProbeResult Judged(const std::string& domain, const boost::json::value& root,
                   std::chrono::system_clock::time_point nowUtc) {
    const auto event = DomainProbe::Event(root, "expiration");
    if (!event) {
        return NotLearned(fmt::format("The RDAP record for {} gives no expiry date.", domain), "No expiry in RDAP.");
    }
    const auto expires = std::chrono::floor<std::chrono::seconds>(*event);
    const std::int32_t days = CertificateLog::DaysLeft(expires, nowUtc);
    const std::optional<std::string> registrar = DomainProbe::Registrar(root);
    const std::vector<std::string> statuses = DomainProbe::Statuses(root);

    std::vector<CheckDetail> details{{.Name = "Expires", .Value = ExpiryDetail(expires, days)}};
    if (registrar) details.push_back({.Name = "Registrar", .Value = *registrar});
    if (!statuses.empty()) details.push_back({.Name = "Status", .Value = fmt::format("{}", fmt::join(statuses, ", "))});

    std::string summary = fmt::format("Expires {}, on {}.", OndrelCheck::DaysLeftWords(days), ExpiryDate(expires));
    if (registrar) summary += fmt::format(" Registered with {}.", *registrar);
    return ProbeResult{
        .Up = true,
        .Summary = std::move(summary),
        .DaysLeft = days,
        .Details = SharedList<CheckDetail>(std::move(details)),
    };
}

}  // namespace

DomainProbe::DomainProbe(core::http::HttpClient& client, std::string rdapBase)
    : client_(client), rdapBase_(std::move(rdapBase)) {}

boost::asio::awaitable<ProbeResult> DomainProbe::CheckAsync(const OndrelMonitor& monitor,
                                                            std::chrono::system_clock::time_point nowUtc,
                                                            core::CancelToken cancel) {
    const std::string& domain = monitor.Address;
    std::string body;
    std::optional<std::string> charset;
    try {
        // Named before the co_await: GCC 12 destroys some temporaries of a co_await expression twice.
        std::string address = rdapBase_ + text::PercentEncode(domain);
        std::string method = "GET";
        UrlProbe::Answer answer =
            co_await UrlProbe::SendAsync(client_, std::move(address), std::move(method), MaxRedirects, cancel, {});
        core::http::HttpResponse& response = answer.Response;
        const int status = response.StatusCode();
        if (status == 404) co_return NoRecord(domain);
        if (status < 200 || status > 299) co_return OtherStatus(domain, status);
        core::http::HttpBody read = co_await response.ReadBodyAsync(MaxRecordBytes, cancel);
        if (read.Cut) throw core::http::HttpAnswerTooLargeException(std::string(), MaxRecordBytes);
        body = std::move(read.Bytes);
        if (const std::optional<std::string> type = response.Headers().Get("Content-Type")) {
            charset = text::CharsetOf(*type);
        }
    } catch (const core::http::HttpException&) {
        co_return Unreachable(domain, std::current_exception());
    }

    boost::json::value root;
    try {
        const std::string record = charset ? text::DecodeCharset(body, *charset) : std::move(body);
        root = core::ParseJson(record, core::JsonReadOptions{}, cancel);
    } catch (const text::UnknownCharsetException& error) {
        co_return UnknownCharset(domain, error);
    } catch (const core::JsonReadError&) {
        co_return Unreadable(domain);
    }
    co_return Judged(domain, root, nowUtc);
}

}  // namespace wrenhold::ondrel
