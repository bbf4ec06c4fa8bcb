#include "core/updates/UpdateClient.h"

#include "core/diagnostics/DiagnosticLog.h"
#include "core/diagnostics/ProgramInfo.h"
#include "core/http/AddressParts.h"
#include "core/http/HttpAnswerTooLargeException.h"
#include "core/http/HttpTimeoutException.h"
#include "core/text/Text.h"
#include "core/updates/ReleaseVersion.h"

// GCC 12 reports false null dereferences in Boost.URL's views once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#pragma GCC diagnostic pop
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

namespace wrenhold::core::updates {
namespace {

http::TimedHttpClient SharedClient() {
    static const std::shared_ptr<http::HttpClient> client = std::make_shared<http::HttpClient>();
    return http::TimedHttpClient(client, UpdateClient::SharedClientTimeout);
}

std::string ChooseFeed(std::optional<std::string> given) {
    if (given) return UpdateClient::AddressOf(*given);
    const char* variable = std::getenv(std::string(UpdateClient::EnvironmentVariable).c_str());
    // An empty variable counts as unset, as it does where the platform cannot hold an empty one.
    if (variable != nullptr && *variable != '\0') return UpdateClient::AddressOf(variable);
    return std::string(UpdateClient::DefaultFeedAddress);
}

bool IsLoopbackHost(const boost::urls::url_view& url) {
    switch (url.host_type()) {
    case boost::urls::host_type::ipv4:
        return url.host_ipv4_address().is_loopback();
    case boost::urls::host_type::ipv6:
        return url.host_ipv6_address().is_loopback();
    case boost::urls::host_type::name:
        return text::EqualsIgnoreCase(url.encoded_host(), "localhost");
    default:
        return false;
    }
}

// A date written exactly "yyyy-MM-dd" that names a day of the calendar, years 1 to 9999.
std::optional<std::chrono::year_month_day> ParseDate(const std::optional<std::string>& text) {
    if (!text || text->size() != 10 || (*text)[4] != '-' || (*text)[7] != '-') return std::nullopt;
    const std::string_view all(*text);
    const std::optional<int> y = text::ParseDigits(all.substr(0, 4));
    const std::optional<int> m = text::ParseDigits(all.substr(5, 2));
    const std::optional<int> d = text::ParseDigits(all.substr(8, 2));
    if (!y || !m || !d || *y < 1) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                           std::chrono::day{static_cast<unsigned>(*d)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace

UpdateClient::UpdateClient(std::optional<http::TimedHttpClient> client, std::optional<std::string> feedAddress,
                           std::optional<std::string> runningVersion)
    : client_(client ? std::move(*client) : SharedClient()),
      feedAddress_(ChooseFeed(std::move(feedAddress))),
      running_(runningVersion ? std::move(*runningVersion) : RunningVersion()) {}

std::string UpdateClient::RunningVersion() {
    const std::string& version = diagnostics::CurrentProgram().Version;
    const std::string_view beforePlus = std::string_view(version).substr(0, version.find('+'));
    return text::IsBlank(beforePlus) ? std::string("unknown") : std::string(beforePlus);
}

std::string UpdateClient::AddressOf(std::string_view text) {
    const std::string_view trimmed = text::Trim(text);
    const auto parsed = boost::urls::parse_absolute_uri(trimmed);
    if (parsed && parsed->has_authority() && !parsed->encoded_host().empty()) {
        const boost::urls::scheme scheme = parsed->scheme_id();
        if (scheme == boost::urls::scheme::https || (scheme == boost::urls::scheme::http && IsLoopbackHost(*parsed))) {
            return std::string(trimmed);
        }
    }
    throw std::invalid_argument(
        fmt::format("{} must be an https:// address, such as {}.", EnvironmentVariable, DefaultFeedAddress));
}

std::string UpdateClient::FeedHost() const {
    // The address was checked when the client was made, so it parses.
    const boost::urls::url_view url = boost::urls::parse_uri(feedAddress_).value();
    std::string host = http::PartsOf(feedAddress_)->Host;
    if (url.has_port()) host += ":" + std::string(url.port());
    return host;
}

std::string UpdateClient::Describe(std::string_view problem) const {
    const std::string host = FeedHost();
    if (problem == "network") {
        return fmt::format("{} could not be reached. Check the connection, or see {} in a browser.", host, DownloadPage);
    }
    if (problem == "answer") {
        return fmt::format("{} gave an answer Wrenhold could not read. See {} in a browser.", host, DownloadPage);
    }
    return fmt::format("The check for updates failed ({}).", problem);
}

UpdateCheckResult UpdateClient::Fail(std::string_view problem) const {
    UpdateCheckResult result;
    result.Running = running_;
    result.Problem = Describe(problem);
    return result;
}

boost::asio::awaitable<UpdateCheckResult> UpdateClient::CheckAsync(CancelToken token) const {
    http::HttpRequest request;
    request.Url = feedAddress_;
    request.Headers.Add("Accept", "application/json");
    std::optional<http::FullResponse> response;
    std::string_view failure;
    std::string_view problem = "network";
    try {
        response = co_await client_.SendAsync(std::move(request), MaxFeedBytes, token);
    } catch (const http::HttpAnswerTooLargeException&) {
        if (token.IsCancellationRequested()) throw;
        failure = "HttpAnswerTooLargeException";
        problem = "answer";
    } catch (const http::HttpTimeoutException&) {
        if (token.IsCancellationRequested()) throw;
        failure = "HttpTimeoutException";
    } catch (const http::HttpException&) {
        if (token.IsCancellationRequested()) throw;
        failure = "HttpException";
    }
    if (!response) {
        diagnostics::DiagnosticLog::Write(Area, fmt::format("GET version.json failed: {}", failure));
        co_return Fail(problem);
    }
    const int status = response->StatusCode();
    diagnostics::DiagnosticLog::Write(Area, fmt::format("GET version.json {}", status));
    if (status < 200 || status > 299) co_return Fail("answer");

    const std::optional<UpdateAnswer> answer = UpdateAnswer::Read(response->Body);
    if (!answer || !answer->Version) co_return Fail("answer");
    const std::optional<ReleaseVersion> latest = ReleaseVersion::Parse(*answer->Version);
    if (!latest) co_return Fail("answer");
    const std::optional<ReleaseVersion> running = ReleaseVersion::Parse(running_);

    UpdateCheckResult result;
    result.Ok = true;
    result.Running = running_;
    result.Latest = answer->Version;
    result.Date = ParseDate(answer->Date);
    result.Downloads = answer->Downloads;
    result.IsNewer = running && *running < *latest;
    co_return result;
}

}  // namespace wrenhold::core::updates
