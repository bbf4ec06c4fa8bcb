#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpResponse.h"
#include "core/runtime/CancelToken.h"
#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/url/ProbeHttpClients.h"
#include "engine/project/OndrelSecrets.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace wrenhold::ondrel {

// The probe of web sites and other HTTP(S) addresses: one request with the monitor's method,
// redirects followed here rather than by the client, the status and an optional keyword judged,
// and the facts of the server's certificate reported.
//
// A monitor with a user signs in with Basic and the password saved for it. The password goes only
// to https addresses with the monitor's own scheme, host and port: never in the clear, never to
// another server a redirect names. Stateless between checks; one probe serves every URL monitor of
// a project at once.
class UrlProbe final : public IOndrelProbe {
public:
    // The sentence that says a monitor's password is not saved and how to save it.
    using HintFunction = std::function<std::string(const OndrelMonitor&)>;

    // Where a request ended: the response, the address that gave it, and why a redirect it
    // asked for was not followed (a sentence end such as "it redirects to ..."), if one was not.
    struct Answer {
        core::http::HttpResponse Response;
        std::string Final;
        std::optional<std::string> RedirectRefused;
    };

    // `clients` must outlive the probe. `secrets` may be null (no password is ever found); an
    // empty hint words the missing password without a project or service.
    UrlProbe(ProbeHttpClients& clients, const OndrelSecrets* secrets, HintFunction hint);

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // Sends `method` to the absolute http(s) address and follows at most `redirects` redirects.
    // The authorization value, when given, goes only on https requests to the first address's
    // scheme, host and port. A redirect to anything but an http or https address is not followed:
    // its response is the answer, with RedirectRefused set. Throws HttpException when a request
    // fails, OperationCanceledException when the token is cancelled, and OndrelException for an
    // address that is not an absolute http or https one.
    [[nodiscard]] static boost::asio::awaitable<Answer> SendAsync(core::http::HttpClient& client, std::string address,
                                                                  std::string method, int redirects,
                                                                  core::CancelToken cancel,
                                                                  std::optional<std::string> authorization);

    // What sends each request of SendAsync, the first and every redirect's.
    using Sender = std::function<boost::asio::awaitable<core::http::HttpResponse>(core::http::HttpRequest,
                                                                                  core::CancelToken)>;
    // The same through a sender of the caller's.
    [[nodiscard]] static boost::asio::awaitable<Answer> SendAsync(Sender send, std::string address, std::string method,
                                                                  int redirects, core::CancelToken cancel,
                                                                  std::optional<std::string> authorization);

    // The words of a keyword problem ("the page does not have ..."), or none when the page holds
    // the keyword as the monitor wants. Reads at most about a megabyte of text from the body.
    [[nodiscard]] static boost::asio::awaitable<std::optional<std::string>> KeywordProblemAsync(
        core::http::HttpResponse& response, const OndrelMonitor& monitor, core::CancelToken cancel);

    // A failure's reason for the user: the message of the innermost error of the chain (a
    // UserException's inner error or a nested exception), ending in exactly one full stop, with
    // secrets masked. Every probe words its failures' reasons through it.
    [[nodiscard]] static std::string Reason(const std::exception_ptr& error);
    // The same for a failure that comes as a message of its own, such as a socket error's.
    [[nodiscard]] static std::string Reason(std::string_view message);

private:
    // The Authorization value the check sends (none without a user), or the failed result that
    // ends the check before anything is sent.
    using SignIn = std::variant<std::optional<std::string>, ProbeResult>;
    [[nodiscard]] SignIn SignInFor(const OndrelMonitor& monitor, const std::string& address) const;

    ProbeHttpClients& clients_;
    const OndrelSecrets* secrets_;
    HintFunction hint_;
};

}  // namespace wrenhold::ondrel
