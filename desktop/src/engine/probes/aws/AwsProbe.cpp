#include "engine/probes/aws/AwsProbe.h"

#include "core/http/HttpClient.h"
#include "core/http/HttpException.h"
#include "core/text/Text.h"
#include "engine/probes/aws/AwsErrors.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelException.h"

#include <fmt/format.h>

#include <utility>

namespace wrenhold::ondrel {
namespace {

// A check that could not be made: failed, with nothing measured.
ProbeResult NotMade(std::string summary, std::string error) {
    return ProbeResult{.Up = false, .Summary = std::move(summary), .Error = std::move(error), .Failed = true};
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

ProbeResult NotFound(const AwsArn& arn) {
    return ProbeResult{.Up = false,
                       .Summary = fmt::format("AWS has no such {}: {}. It may have been deleted, or be in another account.",
                                              AwsArn::Words(arn.Type), arn.Short()),
                       .Error = "Not found."};
}

ProbeResult FromJudged(const AwsArn& arn, AwsProbe::Judged judged, double elapsedMs) {
    std::string summary = std::move(judged.Summary);
    for (const monitor::alerts::AlertFinding& finding : judged.Findings) summary += " " + finding.Message;

    std::vector<CheckDetail> details{{"Resource", arn.Short()}, {"Type", std::string(AwsArn::Words(arn.Type))}};
    details.insert(details.end(), judged.Details.begin(), judged.Details.end());

    ProbeResult result{
        .Up = judged.Up,
        .Summary = std::move(summary),
        .ResponseMs = judged.ResponseMs.value_or(elapsedMs),
        .Details = SharedList<CheckDetail>(std::move(details)),
    };
    if (!judged.Up) result.Error = judged.Error.value_or("Not available.");
    if (!judged.Findings.empty()) result.Findings = SharedList<monitor::alerts::AlertFinding>(std::move(judged.Findings));
    return result;
}

}  // namespace

AwsProbe::AwsProbe(AwsCredentialFactory credentials, std::unique_ptr<IAwsReader> reader, core::http::HttpClient& client,
                   AwsEndpoints endpoints)
    : credentials_(std::move(credentials)), reader_(std::move(reader)), client_(client), endpoints_(std::move(endpoints)) {}

boost::asio::awaitable<ProbeResult> AwsProbe::CheckAsync(const OndrelMonitor& monitor,
                                                         std::chrono::system_clock::time_point /*nowUtc*/,
                                                         core::CancelToken cancel) {
    const std::optional<AwsArn> arn = AwsArn::Parse(monitor.Address);
    if (!arn) co_return NotMade(monitor.Address + " is not a resource an aws monitor watches.", "Can not sign in.");
    if (!credentials_) co_return NotMade("AWS is not offered here, as nothing can sign in to it.", "Can not sign in.");

    std::optional<AwsCredentials> credentials;
    try {
        credentials.emplace(co_await credentials_(monitor, cancel));
    } catch (const OndrelException& error) {
        co_return NotMade(error.what(), "Not signed in.");
    }

    const auto started = std::chrono::steady_clock::now();
    std::optional<Judged> judged;
    try {
        judged = co_await ReadAndJudgeAsync(*arn, monitor, *credentials, cancel);
    } catch (const AwsDeniedException& error) {
        co_return NotMade(fmt::format("The sign-in may not read {}. Give it {}, or the ReadOnlyAccess policy. {}",
                                      arn->Short(), Permissions(arn->Type), error.what()),
                          "Not allowed.");
    } catch (const AwsException& error) {
        co_return NotMade(std::string("AWS could not be read: ") + error.what(), error.what());
    } catch (const core::http::HttpException& error) {
        co_return NotMade(std::string("AWS could not be read: ") + error.what(), error.what());
    }
    const double elapsedMs = MillisecondsSince(started);

    if (!judged) co_return NotFound(*arn);
    co_return FromJudged(*arn, std::move(*judged), elapsedMs);
}

boost::asio::awaitable<std::optional<AwsProbe::Judged>> AwsProbe::ReadAndJudgeAsync(const AwsArn& arn,
                                                                                    const OndrelMonitor& monitor,
                                                                                    const AwsCredentials& credentials,
                                                                                    core::CancelToken cancel) {
    // Named before each co_await: GCC 12 destroys some temporaries of a co_await expression twice.
    std::string region = arn.Region;
    std::string name = arn.Name;
    switch (arn.Type) {
        case AwsResourceType::Ec2Instance: {
            const std::optional<Ec2Found> found =
                co_await reader_->InstanceAsync(credentials, std::move(region), std::move(name), cancel);
            co_return Instance(arn, found);
        }
        case AwsResourceType::RdsInstance: {
            const std::optional<RdsFound> found =
                co_await reader_->DatabaseAsync(credentials, std::move(region), std::move(name), cancel);
            co_return Database(arn, found);
        }
        case AwsResourceType::S3Bucket: {
            std::optional<std::string> bucketRegion = co_await reader_->BucketRegionAsync(credentials, std::move(name), cancel);
            co_return co_await BucketAsync(arn, std::move(bucketRegion), cancel);
        }
        case AwsResourceType::SqsQueue: {
            std::string account = arn.Account;
            const std::optional<SqsFound> found =
                co_await reader_->QueueAsync(credentials, std::move(region), std::move(account), std::move(name), cancel);
            co_return Queue(arn, monitor, found);
        }
        case AwsResourceType::LambdaFunction: break;
    }
    const std::optional<LambdaFound> found =
        co_await reader_->FunctionAsync(credentials, std::move(region), std::move(name), cancel);
    co_return Function(arn, monitor, found);
}

boost::asio::awaitable<std::optional<AwsProbe::Judged>> AwsProbe::BucketAsync(const AwsArn& arn,
                                                                              std::optional<std::string> region,
                                                                              core::CancelToken cancel) const {
    if (!region) co_return std::nullopt;
    core::http::HttpRequest request;
    request.Method = "HEAD";
    // The region came from S3's answer: the endpoints refuse one that is no region name.
    request.Url = endpoints_.Of("s3", *region) + "/" + text::PercentEncode(arn.Name);

    Judged judged{.Details = {{"Region", *region}}};
    const std::string where = fmt::format("{} is in {}", arn.Name, *region);
    const auto started = std::chrono::steady_clock::now();
    std::exception_ptr failure;
    try {
        // Only the status counts: the response is released unread.
        const core::http::HttpResponse response = co_await client_.SendAsync(std::move(request), cancel);
        judged.ResponseMs = MillisecondsSince(started);
        const int status = response.StatusCode();
        const std::string answers = fmt::format("answers {} in {}", status, OndrelCheck::Milliseconds(*judged.ResponseMs));
        judged.Details.push_back({"Address", answers});
        judged.Up = status < 500;
        judged.Summary = fmt::format("{}, {} S3 {}.", where, judged.Up ? "and" : "but", answers);
        if (!judged.Up) judged.Error = "S3 does not answer.";
    } catch (const core::http::HttpException&) {
        failure = std::current_exception();
    }
    if (failure) {
        judged.ResponseMs = MillisecondsSince(started);
        const std::string reason = UrlProbe::Reason(failure);
        judged.Details.push_back({"Address", "does not answer: " + reason});
        judged.Summary = fmt::format("{}, but S3 does not answer: {}", where, reason);
        judged.Error = "S3 does not answer.";
    }
    co_return judged;
}

}  // namespace wrenhold::ondrel
