#include "engine/probes/OndrelProber.h"

#include "core/diagnostics/SecretScrubber.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "engine/probes/CheckTextBounds.h"
#include "engine/probes/CollectorProbes.h"
#include "engine/probes/aws/AwsProbe.h"
#include "engine/probes/aws/AzureProbe.h"
#include "engine/probes/aws/SdkAwsReader.h"
#include "engine/probes/blacklist/BlacklistProbe.h"
#include "engine/probes/certificate/CertificateProbe.h"
#include "engine/probes/dns/DnsProbe.h"
#include "engine/probes/dns/DnsResolver.h"
#include "engine/probes/domain/DomainProbe.h"
#include "engine/probes/ftp/FtpProbe.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/probes/ping/PingProbe.h"
#include "engine/probes/port/PortProbe.h"
#include "engine/probes/snmp/SnmpProbe.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelProject.h"
#include "monitor/HealthRules.h"

#include <exception>
#include <utility>

namespace wrenhold::ondrel {

namespace {

// Why a monitor of a kind without a probe in this build cannot be checked.
std::string NotInThisBuild(OndrelKind kind) {
    return "This version of Wrenhold cannot check " + OndrelProject::KindName(kind) +
           " monitors yet. Check this monitor with another tool, or update Wrenhold.";
}

ProbeResult TimedOut(const OndrelMonitor& monitor) {
    return ProbeResult{
        .Summary = "Did not answer within " + monitor::HealthRules::Plural(monitor.TimeoutSeconds, "second") + ".",
        .Error = "Timed out.",
    };
}

ProbeResult CouldNotBeMade(std::string reason) {
    reason = core::diagnostics::SecretScrubber::Scrub(reason);
    return ProbeResult{.Summary = "The check could not be made. " + reason, .Error = reason, .Failed = true};
}

}  // namespace

OndrelProber::OndrelProber(core::Runtime& runtime, OndrelProberOptions options)
    : clock_(options.Clock ? std::move(options.Clock) : [] { return std::chrono::system_clock::now(); }),
      clients_(ProbeTls{.Certificates = certificates_, .CaFile = options.CaFile, .Roots = options.Roots}) {
    if (options.Store != nullptr) {
        secrets_.emplace(*options.Store, std::move(options.SecretScope));
    }
    const OndrelSecrets* secrets = secrets_ ? &*secrets_ : nullptr;
    const UrlProbe::HintFunction hint = [project = std::move(options.ProjectFile),
                                         service = std::move(options.Service)](const OndrelMonitor& monitor) {
        return OndrelSecrets::Hint(monitor, project, service);
    };
    const ProbeTls tls{.Certificates = certificates_, .CaFile = std::move(options.CaFile), .Roots = options.Roots};

    // One line per kind that this build can check.
    Add(OndrelKind::Url, std::make_unique<UrlProbe>(clients_, secrets, hint));
    Add(OndrelKind::Certificate, std::make_unique<CertificateProbe>(tls));
    Add(OndrelKind::Domain, std::make_unique<DomainProbe>(clients_.Shared(), std::move(options.RdapBase)));
    Add(OndrelKind::Ping, std::make_unique<PingProbe>());
    Add(OndrelKind::Port, std::make_unique<PortProbe>());
    Add(OndrelKind::Dns, std::make_unique<DnsProbe>());
    Add(OndrelKind::Mail, std::make_unique<MailProbe>(tls, secrets, hint));
    Add(OndrelKind::Ftp, std::make_unique<FtpProbe>(runtime, tls, secrets, hint));
    Add(OndrelKind::Heartbeat, std::make_unique<HeartbeatProbe>());
    Add(OndrelKind::Host, std::make_unique<HostProbe>());
    Add(OndrelKind::Blacklist, std::make_unique<BlacklistProbe>(options.Store, clock_, &DnsResolver::QueryAsync,
                                                                [] { return DnsResolver::SystemResolver(); }));
    Add(OndrelKind::Snmp, std::make_unique<SnmpProbe>(secrets, hint, std::move(options.SnmpCommunity)));
    std::string azure = options.AzureEndpoint.value_or(std::string(AzureProbe::ResourceManager));
    Add(OndrelKind::Azure,
        std::make_unique<AzureProbe>(std::move(options.AzureCredentials), clients_.Shared(), std::move(azure)));
    const AwsEndpoints aws(std::move(options.AwsEndpoint));
    Add(OndrelKind::Aws, std::make_unique<AwsProbe>(std::move(options.AwsCredentials),
                                                    std::make_unique<SdkAwsReader>(clients_.Shared(), aws),
                                                    clients_.Shared(), aws));
}

void OndrelProber::Add(OndrelKind kind, std::unique_ptr<IOndrelProbe> probe) {
    probes_[static_cast<std::size_t>(kind)] = std::move(probe);
}

OndrelProber::~OndrelProber() = default;

void OndrelProber::KeepConnectionsFor(const std::vector<OndrelMonitor>& monitors) {
    clients_.KeepConnectionsFor(monitors);
}

boost::asio::awaitable<OndrelCheck> OndrelProber::CheckAsync(OndrelMonitor monitor, core::CancelToken cancel) {
    const std::chrono::system_clock::time_point nowUtc = clock_();
    ProbeResult result;
    {
        core::CancelSource limit{cancel};
        limit.CancelAfter(std::chrono::seconds(monitor.TimeoutSeconds));
        try {
            result = co_await ProbeAsync(monitor, nowUtc, limit.Token());
        } catch (const core::OperationCanceledException&) {
            // Only the caller's own cancellation passes; the time limit is a check that timed out.
            if (cancel.IsCancellationRequested()) {
                throw;
            }
            result = TimedOut(monitor);
        } catch (...) {
            result = CouldNotBeMade(UrlProbe::Reason(std::current_exception()));
        }
    }
    // A probe may end its wait with what it heard so far when its token is cancelled; once that was
    // the caller's own cancellation, the caller wants no check.
    cancel.ThrowIfCancellationRequested();
    co_return OndrelCheck::From(monitor, CheckTextBounds::Apply(std::move(result)), nowUtc);
}

boost::asio::awaitable<ProbeResult> OndrelProber::ProbeAsync(const OndrelMonitor& monitor,
                                                             std::chrono::system_clock::time_point nowUtc,
                                                             core::CancelToken cancel) {
    const auto kind = static_cast<std::size_t>(monitor.Kind);
    IOndrelProbe* probe = kind < probes_.size() ? probes_[kind].get() : nullptr;
    if (probe == nullptr) {
        co_return CouldNotBeMade(NotInThisBuild(monitor.Kind));
    }
    co_return co_await probe->CheckAsync(monitor, nowUtc, std::move(cancel));
}

}  // namespace wrenhold::ondrel
