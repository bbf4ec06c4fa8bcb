#pragma once

#include "core/runtime/AsyncSemaphore.h"
#include "core/secrets/ISecretStore.h"
#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/blacklist/BlacklistKeys.h"
#include "engine/probes/blacklist/BlacklistOutcomes.h"
#include "engine/probes/blacklist/MailRecords.h"
#include "engine/probes/dns/DnsRecord.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

// Checks an address or a domain against DNS blacklists (monitors of kind Blacklist), through one
// resolver: the monitor's, or else this computer's. For a domain it asks the address lists about
// its mail servers' addresses and the domain lists about the domain, then judges its MX, SPF, DMARC
// and DKIM records. What it finds is carried as findings; the check itself is up whenever the lists
// could be asked.
//
// A list is believed only once a test name that no working list lists has come back unlisted
// through that resolver; the test is kept for a day per resolver and list. Answers by which lists
// refuse a resolver are reported as refusals with advice, not as listings. At most 8 questions of
// a check are in flight at once. Keys ride in the names asked and never in a result's texts.
class BlacklistProbe final : public IOndrelProbe {
public:
    using ListFound = blacklist::ListFound;
    using ListTest = blacklist::ListTest;
    using MailServers = blacklist::MailServers;

    // Asks a resolver (its text as the user wrote it) one question; words a resolver that can not
    // be heard or understood in the lookup's Problem.
    using QueryFunction = std::function<boost::asio::awaitable<DnsLookup>(std::string resolver, std::string name,
                                                                          DnsRecordType type, core::CancelToken token)>;
    // This computer's DNS server as resolver text, or none.
    using SystemResolverFunction = std::function<std::optional<std::string>()>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Questions of one check in flight at once.
    static constexpr std::size_t QuestionsAtOnce = 8;
    // How long a list's test through a resolver is believed.
    static constexpr std::chrono::hours TestLife{24};
    // The longest reason of a listing that is shown, in characters.
    static constexpr std::size_t ReasonLength = 200;

    // `store` holds the lists' keys (none: no key is ever found) and must outlive the probe.
    BlacklistProbe(core::ISecretStore* store, Clock clock, QueryFunction query, SystemResolverFunction systemResolver);

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // A list's reason, trimmed and cut to ReasonLength characters.
    [[nodiscard]] static std::string Cut(std::string_view text);

private:
    struct Texts {
        std::vector<std::string> Texts;
        std::optional<std::string> Problem;
    };

    [[nodiscard]] boost::asio::awaitable<std::vector<ListFound>> LookUpAllAsync(
        std::span<const DnsBlacklist> lists, std::span<const std::string> addressTargets,
        std::span<const std::string> domainTargets, const std::map<std::string, std::optional<std::string>>& keys,
        const std::string& resolver, core::AsyncSemaphore& limiter, core::CancelToken token);
    [[nodiscard]] boost::asio::awaitable<ListFound> LookUpAsync(const DnsBlacklist& list,
                                                                std::span<const std::string> targets,
                                                                std::optional<std::string> key,
                                                                const std::string& resolver,
                                                                core::AsyncSemaphore& limiter, core::CancelToken token);
    [[nodiscard]] boost::asio::awaitable<ListTest> TestAsync(const DnsBlacklist& list, const std::string& zone,
                                                             const std::string& resolver, core::AsyncSemaphore& limiter,
                                                             core::CancelToken token);
    [[nodiscard]] boost::asio::awaitable<MailServers> ServersAsync(const std::string& resolver, const std::string& domain,
                                                                   core::AsyncSemaphore& limiter,
                                                                   core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<std::vector<MailRecordCheck>> RecordsAsync(const std::string& resolver,
                                                                                    const OndrelMonitor& monitor,
                                                                                    const MailServers& servers,
                                                                                    core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<Texts> TextAsync(const std::string& resolver, const std::string& name,
                                                          core::AsyncSemaphore& limiter, core::CancelToken token) const;
    [[nodiscard]] boost::asio::awaitable<DnsLookup> AskAsync(const std::string& resolver, const std::string& name,
                                                             DnsRecordType type, core::AsyncSemaphore& limiter,
                                                             core::CancelToken token) const;

    // The keys kept for the lists, by key name; read at every check, so a key kept while the program
    // runs counts at the next one.
    [[nodiscard]] std::map<std::string, std::optional<std::string>> KeysOf(std::span<const DnsBlacklist> lists,
                                                                           const core::CancelToken& token) const;

    [[nodiscard]] std::optional<ListTest> StoredTest(const std::pair<std::string, std::string>& key) const;
    void StoreTest(std::pair<std::string, std::string> key, const ListTest& test);

    std::optional<BlacklistKeys> keys_;
    Clock clock_;
    QueryFunction query_;
    SystemResolverFunction systemResolver_;
    // Each list's last test by (resolver text, the list's zone), shared by every check.
    mutable std::mutex testsMutex_;
    std::map<std::pair<std::string, std::string>, ListTest> tests_;
};

}  // namespace wrenhold::ondrel
