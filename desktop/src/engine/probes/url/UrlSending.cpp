#include "engine/probes/url/HttpAddress.h"
#include "engine/probes/url/UrlProbe.h"

#include "core/text/Text.h"

#include <utility>
#include <variant>

namespace wrenhold::ondrel {

namespace {

core::http::HttpRequest RequestTo(const std::string& address, const std::string& method,
                                  const std::optional<std::string>& authorization) {
    core::http::HttpRequest request;
    request.Method = method;
    request.Url = address;
    request.Headers.Add("User-Agent", "Wrenhold-Ondrel/1.0");
    request.Headers.Add("Accept", "*/*");
    if (authorization) {
        request.Headers.Add("Authorization", *authorization);
    }
    return request;
}

// The method of the request after a redirect with this status: 301 and 302 turn a POST into a
// GET, 303 turns every method into a GET, and the others keep the method.
std::string MethodAfter(int status, std::string method) {
    if (status == 303 || ((status == 301 || status == 302) && text::EqualsIgnoreCase(method, "POST"))) {
        return "GET";
    }
    return method;
}

}  // namespace

boost::asio::awaitable<UrlProbe::Answer> UrlProbe::SendAsync(core::http::HttpClient& client, std::string address,
                                                             std::string method, int redirects,
                                                             core::CancelToken cancel,
                                                             std::optional<std::string> authorization) {
    Sender send = [&client](core::http::HttpRequest request, core::CancelToken token) {
        return client.SendAsync(std::move(request), std::move(token));
    };
    co_return co_await SendAsync(std::move(send), std::move(address), std::move(method), redirects, std::move(cancel),
                                 std::move(authorization));
}

boost::asio::awaitable<UrlProbe::Answer> UrlProbe::SendAsync(Sender send, std::string address, std::string method,
                                                             int redirects, core::CancelToken cancel,
                                                             std::optional<std::string> authorization) {
    std::string current = HttpAddress::Absolute(address);
    // The password travels only encrypted and only to the server the monitor names.
    const HttpOrigin signIn = HttpAddress::OriginOf(current);
    for (int hops = 0;; ++hops) {
        const HttpOrigin origin = HttpAddress::OriginOf(current);
        const bool signs = origin.Scheme == "https" && origin == signIn;
        // Built before the co_await: GCC 12 destroys some temporaries of a co_await expression twice.
        core::http::HttpRequest request = RequestTo(current, method, signs ? authorization : std::nullopt);
        core::http::HttpResponse response = co_await send(std::move(request), cancel);

        const int status = response.StatusCode();
        const std::optional<std::string> location = response.Headers().Get("Location");
        if (status < 300 || status >= 400 || !location || hops >= redirects) {
            co_return Answer{std::move(response), std::move(current), std::nullopt};
        }
        auto next = HttpAddress::Redirect(current, *location);
        if (auto* refusal = std::get_if<HttpAddress::Refusal>(&next)) {
            co_return Answer{std::move(response), std::move(current), std::move(refusal->Words)};
        }
        method = MethodAfter(status, std::move(method));
        current = std::move(std::get<std::string>(next));
    }
}

}  // namespace wrenhold::ondrel
