#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/aws/AzureCredentials.h"
#include "engine/probes/aws/AzureResourceType.h"
#include "engine/project/CheckDetail.h"
#include "monitor/alerts/AlertFinding.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boost::json {
class value;
}

namespace wrenhold::core::azure {
class AzureRestClient;
}

namespace wrenhold::core::http {
class HttpClient;
}

namespace wrenhold::ondrel {

// Checks an azure monitor's resource, named by its resource id: is the virtual machine running, is
// the App Service or Function app running and does its address answer, is the Storage account
// available and does its blob address answer, is the Key Vault ready and does its health address
// answer, is the Service Bus queue active and how deep are its messages and dead letters; then what
// Resource Health says of it. Crossed limits and a degraded health are findings of the Azure
// resource rule.
//
// Without a credential factory (the desktop has none) every check says that Azure is not offered
// and nothing is sent. Safe for concurrent checks; it keeps nothing between them, and each check
// signs in afresh.
class AzureProbe final : public IOndrelProbe {
public:
    // Where Resource Manager answers, and the scope of its tokens.
    static constexpr std::string_view ResourceManager = "https://management.azure.com";
    static constexpr std::string_view ResourceManagerScope = "https://management.azure.com/.default";

    // The judgement of one resource.
    struct Judged {
        bool Up = false;
        std::string Summary{};
        std::optional<std::string> Error{};  // the short error when not up
        std::optional<double> ResponseMs{};  // set when the judge timed an address
        std::vector<CheckDetail> Details{};
        std::vector<monitor::alerts::AlertFinding> Findings{};

        friend bool operator==(const Judged&, const Judged&) = default;
    };

    // What Resource Health says of a resource: its availability state ("Available", "Degraded",
    // "Unavailable", "Unknown") and the state followed by Azure's summary.
    struct Health {
        std::string State;
        std::string Text;
    };

    // `client` carries the Resource Manager calls and the address checks, and must outlive the probe.
    // `endpoint` is where Resource Manager is asked; tests give a loopback server of their own.
    AzureProbe(AzureCredentialFactory credentials, core::http::HttpClient& client,
               std::string endpoint = std::string(ResourceManager));

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // The watched type of a resource id (trimmed; letter case does not count), or nothing when
    // the id is not a resource id or names a type that is not watched. Pure; safe from any thread.
    [[nodiscard]] static std::optional<AzureResourceType> TypeOf(std::string_view id);

    // The type in words, such as "virtual machine"; a number outside the enumeration reads as the last type.
    [[nodiscard]] static std::string_view Words(AzureResourceType type) noexcept;

    // A resource id's group, "/" and name, then "/" and the child's name when it has one
    // ("rg-web/shop-db/orders"); an id of another shape unchanged.
    [[nodiscard]] static std::string Short(std::string_view id);

    // The id as the path of a Resource Manager address: each of its "/"-separated parts trimmed and
    // percent-encoded, so that no text of the id can add a query, a fragment or a path step of its
    // own to a request that carries the sign-in's token. None when a part is empty, "." or "..",
    // which would make the address name another resource.
    [[nodiscard]] static std::optional<std::string> EscapedPath(std::string_view id);

private:
    // How an address answered a plain GET.
    struct Answer {
        std::string Words;  // "answers 200 in 12 ms" or "does not answer: " and the reason
        double Milliseconds = 0;
        bool Answered = false;
    };

    [[nodiscard]] boost::asio::awaitable<ProbeResult> ReadAsync(const core::azure::AzureRestClient& rest,
                                                                const OndrelMonitor& monitor, AzureResourceType type,
                                                                const std::string& path, core::CancelToken cancel) const;
    [[nodiscard]] boost::asio::awaitable<Judged> JudgeAsync(const core::azure::AzureRestClient& rest,
                                                            const OndrelMonitor& monitor, AzureResourceType type,
                                                            const std::string& path, core::CancelToken cancel) const;

    // The judges, each given the monitor and the path of its resource (EscapedPath).
    [[nodiscard]] boost::asio::awaitable<Judged> VirtualMachineAsync(const core::azure::AzureRestClient& rest,
                                                                     const OndrelMonitor& monitor,
                                                                     const std::string& path,
                                                                     core::CancelToken cancel) const;
    [[nodiscard]] boost::asio::awaitable<Judged> WebAppAsync(const core::azure::AzureRestClient& rest,
                                                             const OndrelMonitor& monitor, const std::string& path,
                                                             core::CancelToken cancel) const;
    [[nodiscard]] boost::asio::awaitable<Judged> StorageAsync(const core::azure::AzureRestClient& rest,
                                                              const OndrelMonitor& monitor, const std::string& path,
                                                              core::CancelToken cancel) const;
    [[nodiscard]] boost::asio::awaitable<Judged> KeyVaultAsync(const core::azure::AzureRestClient& rest,
                                                               const OndrelMonitor& monitor, const std::string& path,
                                                               core::CancelToken cancel) const;
    [[nodiscard]] boost::asio::awaitable<Judged> QueueAsync(const core::azure::AzureRestClient& rest,
                                                            const OndrelMonitor& monitor, const std::string& path,
                                                            core::CancelToken cancel) const;

    // Resource Health of the resource, or none when it cannot be read.
    [[nodiscard]] boost::asio::awaitable<std::optional<Health>> HealthAsync(const core::azure::AzureRestClient& rest,
                                                                            const std::string& path,
                                                                            core::CancelToken cancel) const;
    // The answer of a GET of the path under Resource Manager with the api-version; fails when it is empty.
    [[nodiscard]] boost::asio::awaitable<boost::json::value> GetAsync(const core::azure::AzureRestClient& rest,
                                                                      std::string path, std::string_view apiVersion,
                                                                      core::CancelToken cancel) const;
    [[nodiscard]] boost::asio::awaitable<Answer> AnswerAsync(std::string address, core::CancelToken cancel) const;

    AzureCredentialFactory credentials_;
    core::http::HttpClient& client_;
    std::string endpoint_;
};

}  // namespace wrenhold::ondrel
