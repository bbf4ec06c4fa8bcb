#include "engine/probes/url/UrlProbe.h"

#include "core/diagnostics/SecretScrubber.h"
#include "core/http/HttpException.h"
#include "core/text/Base64.h"
#include "core/text/Text.h"
#include "engine/probes/ExpiryWords.h"
#include "engine/probes/url/HttpAddress.h"
#include "engine/project/OndrelCheck.h"

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace wrenhold::ondrel {

namespace {

using core::diagnostics::SecretScrubber;

// A value that would go into a request's head must not end a header line or the head itself.
bool BreaksHeader(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

ProbeResult CannotBeMade(const std::string& reason) {
    return ProbeResult{.Summary = "The check could not be made. " + reason, .Error = reason, .Failed = true};
}

bool Accepted(const OndrelMonitor& monitor, int status) {
    if (monitor.Status) {
        return status == *monitor.Status;
    }
    return (status >= 200 && status <= 299) || (!monitor.FollowRedirects && status >= 300 && status <= 399);
}

}  // namespace

UrlProbe::UrlProbe(ProbeHttpClients& clients, const OndrelSecrets* secrets, HintFunction hint)
    : clients_(clients), secrets_(secrets), hint_(std::move(hint)) {
    if (!hint_) {
        hint_ = [](const OndrelMonitor& monitor) { return OndrelSecrets::Hint(monitor, std::nullopt, std::nullopt); };
    }
}

UrlProbe::SignIn UrlProbe::SignInFor(const OndrelMonitor& monitor, const std::string& address) const {
    if (!monitor.User) {
        return std::optional<std::string>();
    }
    if (BreaksHeader(*monitor.User)) {
        return CannotBeMade("The user of this monitor holds a line break or a NUL character, which a request "
                            "cannot carry. Correct the user in the project file.");
    }
    const std::optional<std::string> password = secrets_ != nullptr ? secrets_->Get(monitor) : std::nullopt;
    if (!password) {
        return ProbeResult{
            .Summary = SecretScrubber::Scrub(hint_(monitor)), .Error = "The password is not saved.", .Failed = true};
    }
    if (BreaksHeader(*password)) {
        return CannotBeMade("The password saved for this monitor holds a line break or a NUL character, which "
                            "a request cannot carry. Save the password again without it.");
    }
    if (HttpAddress::OriginOf(address).Scheme != "https") {
        return CannotBeMade(SecretScrubber::Scrub(
            "The password of " + *monitor.User +
            " is only ever sent encrypted. Change the monitor's address to an https address, or remove its user."));
    }
    return "Basic " + core::ToBase64(*monitor.User + ":" + *password);
}

boost::asio::awaitable<ProbeResult> UrlProbe::CheckAsync(const OndrelMonitor& monitor,
                                                         std::chrono::system_clock::time_point nowUtc,
                                                         core::CancelToken cancel) {
    const auto started = std::chrono::steady_clock::now();
    const std::string address = HttpAddress::Absolute(monitor.Address);
    if (BreaksHeader(monitor.Method)) {
        co_return CannotBeMade("The method of this monitor holds a line break or a NUL character, which a request "
                               "cannot carry. Correct the method in the project file.");
    }
    SignIn signIn = SignInFor(monitor, address);
    if (auto* ended = std::get_if<ProbeResult>(&signIn)) {
        co_return std::move(*ended);
    }
    std::optional<std::string> authorization = std::get<std::optional<std::string>>(std::move(signIn));

    // A certificate trusted anyway is trusted only on the connections of its server's trusted
    // client, which this check holds (and with it the connections its answer is read from) until it
    // ends.
    std::vector<std::shared_ptr<TrustedClient>> held;
    Sender send;
    if (monitor.TrustCertificate) {
        HttpOrigin origin = HttpAddress::OriginOf(address);
        send = [this, &held, server = CertificateEndpoint{std::move(origin.Host), origin.Port}](
                   core::http::HttpRequest request, core::CancelToken token) {
            return clients_.Trusted().SendAsync(server, std::move(request), std::move(token), held);
        };
    } else {
        send = [this](core::http::HttpRequest request, core::CancelToken token) {
            return clients_.Shared().SendAsync(std::move(request), std::move(token));
        };
    }

    const int redirects = monitor.FollowRedirects ? 10 : 0;
    std::optional<Answer> answer;
    std::string unreachable;
    try {
        answer.emplace(co_await SendAsync(std::move(send), address, monitor.Method, redirects, cancel, std::move(authorization)));
    } catch (const core::http::HttpException&) {
        unreachable = Reason(std::current_exception());
    }
    if (!answer) {
        co_return ProbeResult{.Summary = "Could not be reached. " + unreachable, .Error = unreachable};
    }

    const int status = answer->Response.StatusCode();
    std::vector<CheckDetail> details;
    details.push_back({"Status", std::string(text::Trim(fmt::format("{} {}", status, answer->Response.ReasonPhrase())))});
    if (answer->Final != address) {
        details.push_back({"Redirected to", SecretScrubber::Scrub(answer->Final)});
    }
    if (std::optional<std::string> type = answer->Response.Headers().Get("Content-Type")) {
        details.push_back({"Content type", std::move(*type)});
    }
    std::optional<std::string> problem;
    if (monitor.Keyword) {
        problem = co_await KeywordProblemAsync(answer->Response, monitor, cancel);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;

    ProbeResult result{.ResponseMs = elapsed.count()};
    const HttpOrigin final = HttpAddress::OriginOf(answer->Final);
    if (final.Scheme == "https") {
        if (const std::optional<SeenCertificate> seen = clients_.Certificates().Get(final.Host, final.Port)) {
            const std::int32_t days = CertificateLog::DaysLeft(seen->NotAfter, nowUtc);
            details.push_back({"Certificate expires", ExpiryDetail(seen->NotAfter, days)});
            result.DaysLeft = days;
        }
    }
    result.Details = SharedList<CheckDetail>(std::move(details));

    const std::string answered = fmt::format("Answered {} in {}", status, OndrelCheck::Milliseconds(elapsed.count()));
    if (answer->RedirectRefused) {
        result.Summary = answered + ", but " + *answer->RedirectRefused;
    } else if (!Accepted(monitor, status)) {
        result.Summary = answered + ", not " + (monitor.Status ? fmt::format("{}", *monitor.Status) : "2xx") + ".";
    } else if (problem) {
        result.Summary = answered + ", but " + *problem;
    } else {
        result.Up = true;
        result.Summary = answered + ".";
    }
    result.Summary = SecretScrubber::Scrub(result.Summary);
    co_return result;
}

}  // namespace wrenhold::ondrel
