#include "engine/probes/aws/AzureProbe.h"

#include "core/UserException.h"
#include "core/azure/AzureRestClient.h"
#include "core/azure/AzureRestException.h"
#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "core/http/TimedHttpClient.h"
#include "core/identity/AuthenticationFailed.h"
#include "core/json/JsonReadError.h"
#include "core/signin/SignInRequiredException.h"
#include "engine/probes/aws/AzureAnswer.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelException.h"

#include <boost/json/value.hpp>
#include <fmt/format.h>

#include <exception>
#include <utility>

namespace wrenhold::ondrel {
namespace {

using core::azure::AzureRestClient;
using core::azure::AzureRestException;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

constexpr int NotFoundStatus = 404;
constexpr int UnauthorizedStatus = 401;
constexpr int ForbiddenStatus = 403;
constexpr int TooManyRequestsStatus = 429;

constexpr std::string_view HealthVersion = "2022-10-01";

// Resource Manager answered a read with nothing at all.
class EmptyAnswerException : public core::UserException {
public:
    EmptyAnswerException() : core::UserException("Azure answered with nothing.") {}
};

// A failure of the answer to a Resource Manager read: an error status, no answer, an answer that is
// not JSON, or one that is empty.
bool IsAnswerFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AzureRestException&) {
        return true;
    } catch (const core::http::HttpException&) {
        return true;
    } catch (const core::JsonReadError&) {
        return true;
    } catch (const EmptyAnswerException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A failure of the token that a Resource Manager read needs.
bool IsSignInFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const core::identity::AuthenticationFailedException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A check that could not be made: failed, with nothing measured.
ProbeResult NotMade(std::string summary, std::string error) {
    return ProbeResult{.Up = false, .Summary = std::move(summary), .Error = std::move(error), .Failed = true};
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The prober owns the client and outlives every check, so each check's Resource Manager client only
// borrows it: no ownership is shared, and destroying the prober still ends its requests.
std::shared_ptr<core::http::HttpClient> Borrowed(core::http::HttpClient& client) {
    return std::shared_ptr<core::http::HttpClient>(std::shared_ptr<core::http::HttpClient>(), &client);
}

// The result of a Resource Manager read that failed in a way the probe words.
ProbeResult Unread(const OndrelMonitor& monitor, AzureResourceType type, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AzureRestException& error) {
        const int status = error.StatusCode();
        if (status == NotFoundStatus) {
            return ProbeResult{.Up = false,
                               .Summary = fmt::format("Azure has no such {}: {}. It may have been deleted or moved.",
                                                      AzureProbe::Words(type), AzureProbe::Short(monitor.Address)),
                               .Error = "Not found."};
        }
        if (status == ForbiddenStatus || status == UnauthorizedStatus) {
            return NotMade(fmt::format("The sign-in may not read {}. Give it the Reader role on the resource. {}",
                                       AzureProbe::Short(monitor.Address), error.what()),
                           "Not allowed.");
        }
        if (status == TooManyRequestsStatus) {
            return NotMade(fmt::format("Azure could not be read: {} Azure limits how often this sign-in may read it; "
                                       "check this monitor less often, or try again later.",
                                       UrlProbe::Reason(error.what())),
                           error.what());
        }
        return NotMade(std::string("Azure could not be read: ") + error.what(), error.what());
    } catch (const std::exception& error) {
        return NotMade(std::string("Azure could not be read: ") + error.what(), error.what());
    }
}

// The result of a judged resource, with what Resource Health says of it.
ProbeResult FromJudged(const OndrelMonitor& monitor, AzureResourceType type, AzureProbe::Judged judged,
                       const std::optional<AzureProbe::Health>& health, double elapsedMs) {
    std::vector<CheckDetail> details{{"Resource", AzureProbe::Short(monitor.Address)},
                                     {"Type", std::string(AzureProbe::Words(type))}};
    details.insert(details.end(), judged.Details.begin(), judged.Details.end());
    std::vector<AlertFinding> findings = std::move(judged.Findings);
    bool up = judged.Up;
    std::string summary = std::move(judged.Summary);

    if (health) {
        details.push_back({"Resource Health", health->Text});
        if (health->State == "Unavailable") {
            summary += " Resource Health says it is unavailable: " + health->Text;
            up = false;
        } else if (health->State == "Degraded") {
            findings.push_back({AlertRule::AzureResource, monitor::HealthState::Warning,
                                "Resource Health says it is degraded: " + health->Text});
        }
    }
    for (const AlertFinding& finding : findings) summary += " " + finding.Message;

    ProbeResult result{
        .Up = up,
        .Summary = std::move(summary),
        .ResponseMs = judged.ResponseMs.value_or(elapsedMs),
        .Details = SharedList<CheckDetail>(std::move(details)),
    };
    if (!up) result.Error = judged.Error.value_or("Not available.");
    if (!findings.empty()) result.Findings = SharedList<AlertFinding>(std::move(findings));
    return result;
}

}  // namespace

AzureProbe::AzureProbe(AzureCredentialFactory credentials, core::http::HttpClient& client, std::string endpoint)
    : credentials_(std::move(credentials)), client_(client), endpoint_(std::move(endpoint)) {}

boost::asio::awaitable<ProbeResult> AzureProbe::CheckAsync(const OndrelMonitor& monitor,
                                                           std::chrono::system_clock::time_point /*nowUtc*/,
                                                           core::CancelToken cancel) {
    const std::optional<AzureResourceType> type = TypeOf(monitor.Address);
    if (!type) co_return NotMade(monitor.Address + " is not a resource an azure monitor watches.", "Can not sign in.");
    if (!credentials_) co_return NotMade("Azure is not offered here, as nothing can sign in to it.", "Can not sign in.");
    const std::optional<std::string> path = EscapedPath(monitor.Address);
    if (!path) {
        co_return NotMade(monitor.Address + " is not a resource id that Azure can be asked about, as one of its parts is "
                                            "empty, \".\" or \"..\". Correct the resource id in the project file.",
                          "Not a resource id.");
    }

    std::shared_ptr<core::identity::ITokenCredential> credential;
    try {
        credential = co_await credentials_(monitor, cancel);
    } catch (const core::signin::SignInRequiredException& error) {
        co_return NotMade(error.what(), "Not signed in.");
    } catch (const OndrelException& error) {
        co_return NotMade(error.what(), "Not signed in.");
    }

    const AzureRestClient rest(std::move(credential), core::http::TimedHttpClient(Borrowed(client_), {}));
    co_return co_await ReadAsync(rest, monitor, *type, *path, std::move(cancel));
}

boost::asio::awaitable<ProbeResult> AzureProbe::ReadAsync(const AzureRestClient& rest, const OndrelMonitor& monitor,
                                                          AzureResourceType type, const std::string& path,
                                                          core::CancelToken cancel) const {
    const auto started = std::chrono::steady_clock::now();
    std::optional<Judged> judged;
    std::optional<Health> health;
    std::exception_ptr failure;
    try {
        judged = co_await JudgeAsync(rest, monitor, type, path, cancel);
        health = co_await HealthAsync(rest, path, cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    // Every other failure, cancellation included, is the prober's to word.
    if (failure && !IsAnswerFailure(failure) && !IsSignInFailure(failure)) std::rethrow_exception(failure);
    const double elapsedMs = MillisecondsSince(started);
    if (failure) co_return Unread(monitor, type, failure);
    co_return FromJudged(monitor, type, std::move(*judged), health, elapsedMs);
}

boost::asio::awaitable<AzureProbe::Judged> AzureProbe::JudgeAsync(const AzureRestClient& rest,
                                                                  const OndrelMonitor& monitor, AzureResourceType type,
                                                                  const std::string& path,
                                                                  core::CancelToken cancel) const {
    switch (type) {
        case AzureResourceType::VirtualMachine: co_return co_await VirtualMachineAsync(rest, monitor, path, cancel);
        case AzureResourceType::WebApp: co_return co_await WebAppAsync(rest, monitor, path, cancel);
        case AzureResourceType::StorageAccount: co_return co_await StorageAsync(rest, monitor, path, cancel);
        case AzureResourceType::KeyVault: co_return co_await KeyVaultAsync(rest, monitor, path, cancel);
        case AzureResourceType::ServiceBusQueue: break;
    }
    co_return co_await QueueAsync(rest, monitor, path, cancel);
}

boost::asio::awaitable<std::optional<AzureProbe::Health>> AzureProbe::HealthAsync(
    const AzureRestClient& rest, const std::string& path, core::CancelToken cancel) const {
    std::string at = path + "/providers/Microsoft.ResourceHealth/availabilityStatuses/current";
    std::optional<boost::json::value> answer;
    std::exception_ptr failure;
    try {
        answer = co_await GetAsync(rest, std::move(at), HealthVersion, cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    // Resource Health that cannot be read says nothing: the judgement stands as it is. Any other
    // failure, such as the sign-in's, is the check's.
    if (failure && !IsAnswerFailure(failure)) std::rethrow_exception(failure);
    const boost::json::value* properties = answer ? azure_answer::Member(&*answer, "properties") : nullptr;
    if (properties == nullptr) co_return std::nullopt;
    std::string state = azure_answer::Text(properties, "availabilityState").value_or("Unknown");
    std::string text = state;
    if (const std::optional<std::string> summary = azure_answer::Text(properties, "summary")) text += ". " + *summary;
    co_return Health{std::move(state), std::move(text)};
}

boost::asio::awaitable<boost::json::value> AzureProbe::GetAsync(const AzureRestClient& rest, std::string path,
                                                               std::string_view apiVersion,
                                                               core::CancelToken cancel) const {
    // Named before the co_await: GCC 12 destroys some temporaries of a co_await expression twice.
    std::string method = "GET";
    std::string address = endpoint_ + path + "?api-version=" + std::string(apiVersion);
    std::string scope(ResourceManagerScope);
    std::optional<std::string> body;
    std::optional<std::string> tenant;
    std::optional<boost::json::value> answer =
        co_await rest.SendAsync(std::move(method), std::move(address), std::move(scope), std::move(body),
                                std::move(tenant), std::move(cancel));
    if (!answer) throw EmptyAnswerException();
    co_return std::move(*answer);
}

boost::asio::awaitable<AzureProbe::Answer> AzureProbe::AnswerAsync(std::string address, core::CancelToken cancel) const {
    core::http::HttpRequest request;
    request.Url = std::move(address);
    Answer answer;
    std::exception_ptr failure;
    const auto started = std::chrono::steady_clock::now();
    try {
        // Only the status counts: the response is released unread.
        const core::http::HttpResponse response = co_await client_.SendAsync(std::move(request), std::move(cancel));
        answer.Milliseconds = MillisecondsSince(started);
        const int status = response.StatusCode();
        answer.Words = fmt::format("answers {} in {}", status, OndrelCheck::Milliseconds(answer.Milliseconds));
        answer.Answered = status < 500;
    } catch (const core::http::HttpException&) {
        failure = std::current_exception();
    }
    if (failure) {
        answer.Milliseconds = MillisecondsSince(started);
        answer.Words = "does not answer: " + UrlProbe::Reason(failure);
    }
    co_return answer;
}

}  // namespace wrenhold::ondrel
