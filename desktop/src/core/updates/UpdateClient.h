#pragma once

#include "core/http/TimedHttpClient.h"
#include "core/updates/UpdateAnswer.h"
#include "core/updates/UpdateCheckResult.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core::updates {

// Answers whether a newer release than the running one is published, from the feed version.json on
// the maker's download host. The check never throws for an unreachable host or a bad answer: it gives
// a result with the problem in words. It downloads nothing. Writes "GET version.json ..." lines to
// the diagnostics log under "Update".
class UpdateClient {
public:
    static constexpr std::string_view Area = "Update";
    // The feed address that replaces the default, for testing a release before it is published.
    static constexpr std::string_view EnvironmentVariable = "WRENHOLD_UPDATE_URL";
    static constexpr std::string_view DefaultFeedAddress = "https://downloads.wrenhold.example/version.json";
    static constexpr std::string_view DownloadPage = "https://wrenhold.example/download";
    // How long a check through the process's shared client may take, from sending to the end of the body.
    static constexpr std::chrono::milliseconds SharedClientTimeout{std::chrono::seconds(30)};
    // The longest feed read. A feed is a few hundred bytes; a longer answer is an unreadable one.
    static constexpr std::size_t MaxFeedBytes = 1024 * 1024;

    // The desktop gives none of them. Without a client, the process's one shared client is used;
    // the feed address is the given one, else WRENHOLD_UPDATE_URL (when set and not empty), else the
    // default, and it is checked at once (see AddressOf); the running version defaults to
    // RunningVersion().
    explicit UpdateClient(std::optional<http::TimedHttpClient> client = std::nullopt,
                          std::optional<std::string> feedAddress = std::nullopt,
                          std::optional<std::string> runningVersion = std::nullopt);

    // Fetches the feed and compares its version with the running one. The caller's cancellation
    // passes on as OperationCanceledException.
    [[nodiscard]] boost::asio::awaitable<UpdateCheckResult> CheckAsync(CancelToken token) const;

    [[nodiscard]] const std::string& FeedAddress() const noexcept { return feedAddress_; }
    [[nodiscard]] const std::string& Running() const noexcept { return running_; }

    // The program's version up to its first "+", or "unknown" when it has none.
    [[nodiscard]] static std::string RunningVersion();

    // The trimmed text when it is an absolute https address, or an http address of a loopback host
    // (localhost, 127.0.0.0/8, ::1); otherwise std::invalid_argument "WRENHOLD_UPDATE_URL must be an
    // https:// address, such as <default feed address>."
    [[nodiscard]] static std::string AddressOf(std::string_view text);

    // A failed check's result, its problem worded by Describe.
    [[nodiscard]] UpdateCheckResult Fail(std::string_view problem) const;

    // The feed's host as the sentences name it (lower case), with its port when the address gives
    // one: the host that was asked, the default one or another.
    [[nodiscard]] std::string FeedHost() const;

    // The user text of a problem word: "network" (unreachable), "answer" (unreadable), or any other.
    // The host named is the feed's (FeedHost).
    [[nodiscard]] std::string Describe(std::string_view problem) const;

private:
    http::TimedHttpClient client_;
    std::string feedAddress_;
    std::string running_;
};

}  // namespace wrenhold::core::updates
