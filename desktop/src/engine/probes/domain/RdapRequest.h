#pragma once

#include "core/http/HttpClient.h"
#include "core/http/HttpResponse.h"
#include "core/runtime/CancelToken.h"

#include <string>

namespace wrenhold::ondrel {

// Sends a GET to the address, as this product's User-Agent, and follows the redirects the answer
// gives (a relative Location is resolved against the address it came from), at most `redirects` of
// them: the response is the first that is no redirect, a redirect without a usable Location, or
// the redirect after the last one followed. Failures as for HttpClient::SendAsync.
[[nodiscard]] boost::asio::awaitable<core::http::HttpResponse> GetFollowingRedirectsAsync(
    core::http::HttpClient& client, std::string address, int redirects, core::CancelToken cancel);

}  // namespace wrenhold::ondrel
