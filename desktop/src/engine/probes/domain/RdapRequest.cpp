#include "engine/probes/domain/RdapRequest.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <optional>
#include <utility>

namespace wrenhold::ondrel {
namespace {

// The User-Agent product and version of every request of the probes.
constexpr const char* UserAgent = "Wrenhold-Ondrel/1.0";

core::http::HttpRequest Get(std::string address) {
    core::http::HttpRequest request;
    request.Url = std::move(address);
    request.Headers.Add("User-Agent", UserAgent);
    return request;
}

// Where a redirect leads: the Location resolved against the address that answered it.
std::optional<std::string> Target(const std::string& current, const std::string& location) {
    const auto base = boost::urls::parse_uri(current);
    const auto reference = boost::urls::parse_uri_reference(location);
    if (!base || !reference) return std::nullopt;
    boost::urls::url next;
    if (!boost::urls::resolve(*base, *reference, next)) return std::nullopt;
    return std::string(next.buffer());
}

bool IsRedirect(int status) { return status >= 300 && status < 400; }

}  // namespace

boost::asio::awaitable<core::http::HttpResponse> GetFollowingRedirectsAsync(core::http::HttpClient& client,
                                                                            std::string address, int redirects,
                                                                            core::CancelToken cancel) {
    for (int hops = 0;; ++hops) {
        core::http::HttpResponse response = co_await client.SendAsync(Get(address), cancel);
        if (!IsRedirect(response.StatusCode()) || hops >= redirects) co_return std::move(response);
        const std::optional<std::string> location = response.Headers().Get("Location");
        std::optional<std::string> next = location ? Target(address, *location) : std::nullopt;
        if (!next) co_return std::move(response);
        address = std::move(*next);
    }
}

}  // namespace wrenhold::ondrel
