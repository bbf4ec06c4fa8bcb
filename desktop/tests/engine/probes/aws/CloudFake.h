#pragma once

#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel::testing {

// A cloud service on loopback HTTPS. Each request is answered by what the test set for its route; the
// service's own fake says what a request's route is and what a route without an answer gets. An
// answer set to Silent is never given: the request waits until the client gives up.
class CloudFake {
public:
    static constexpr const char* Silent = "";

    using RouteFunction = std::string (*)(const core::http::testing::ServerRequest& request);
    using UnansweredFunction = std::string (*)(const std::string& route);

    CloudFake(const core::http::testing::TestCertificateAuthority& authority, RouteFunction routeOf,
              UnansweredFunction unanswered);

    void Answer(const std::string& route, std::string answer);

    // "https://127.0.0.1:port", where every service and address is asked.
    [[nodiscard]] std::string Base() const { return server_.Url(""); }
    [[nodiscard]] std::vector<core::http::testing::ServerRequest> Requests() const { return server_.Requests(); }
    [[nodiscard]] std::vector<std::string> Routes() const;

    // The decoded value of the query field, or none.
    [[nodiscard]] static std::optional<std::string> Field(const core::http::testing::ServerRequest& request,
                                                          std::string_view name);

protected:
    [[nodiscard]] const core::http::testing::TestHttpServer& Server() const { return server_; }

private:
    boost::asio::awaitable<void> ServeAsync(core::http::testing::ServerExchange& exchange);

    RouteFunction routeOf_;
    UnansweredFunction unanswered_;
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    // Last: it serves until it ends, and it ends before what it serves with.
    core::http::testing::TestHttpServer server_;
};

}  // namespace wrenhold::ondrel::testing
