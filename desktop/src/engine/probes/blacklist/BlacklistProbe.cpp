#include "engine/probes/blacklist/BlacklistProbe.h"

#include "core/net/IpAddress.h"
#include "core/runtime/FirstFailure.h"
#include "core/text/Text.h"
#include "engine/probes/blacklist/BlacklistReport.h"
#include "engine/probes/blacklist/Blacklists.h"
#include "engine/probes/dns/DnsMessage.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace wrenhold::ondrel {
namespace {

// The mail servers whose addresses are asked, and the addresses kept as targets.
constexpr std::size_t ServersAsked = 3;
constexpr std::size_t AddressesKept = 5;

// The data of the lookup's records of one type, in answer order.
std::vector<std::string> DataOf(const DnsLookup& lookup, DnsRecordType type) {
    std::vector<std::string> data;
    for (const DnsRecord& record : lookup.Records) {
        if (record.Type == type) data.push_back(record.Data);
    }
    return data;
}

// A key rides in a query name as one label; anything else could not be sent as kept.
bool IsLabel(std::string_view key) {
    return !key.empty() && key.size() <= 63 && std::ranges::all_of(key, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::string KeyCommand(const DnsBlacklist& list) { return "wrenhold ondrel blacklist key --list " + *list.KeyName; }

}  // namespace

BlacklistProbe::BlacklistProbe(core::ISecretStore* store, Clock clock, QueryFunction query,
                               SystemResolverFunction systemResolver)
    : clock_(std::move(clock)), query_(std::move(query)), systemResolver_(std::move(systemResolver)) {
    if (!clock_ || !query_ || !systemResolver_) {
        throw std::invalid_argument("BlacklistProbe needs a clock, a query function and a system resolver function.");
    }
    if (store != nullptr) keys_.emplace(*store);
}

boost::asio::awaitable<ProbeResult> BlacklistProbe::CheckAsync(const OndrelMonitor& monitor,
                                                               std::chrono::system_clock::time_point /*nowUtc*/,
                                                               core::CancelToken cancel) {
    std::optional<std::string> resolver = text::TrimmedOrNone(monitor.Resolver);
    if (!resolver) resolver = text::TrimmedOrNone(systemResolver_());
    if (!resolver) co_return blacklist::NoResolver();

    const bool addressTarget = core::IsIpAddress(monitor.Address);
    core::AsyncSemaphore limiter(QuestionsAtOnce);

    MailServers servers;
    if (!addressTarget) servers = co_await ServersAsync(*resolver, monitor.Address, limiter, cancel);
    const std::vector<std::string> addressTargets =
        addressTarget ? std::vector<std::string>{monitor.Address} : servers.Addresses;
    const std::vector<std::string> domainTargets =
        addressTarget ? std::vector<std::string>{} : std::vector<std::string>{monitor.Address};

    const std::vector<DnsBlacklist> lists = Blacklists::For(
        monitor.Lists.Items(), addressTarget ? BlacklistTarget::Address : BlacklistTarget::Domain);
    const auto keys = KeysOf(lists, cancel);
    const std::vector<ListFound> found =
        co_await LookUpAllAsync(lists, addressTargets, domainTargets, keys, *resolver, limiter, cancel);

    std::vector<MailRecordCheck> verdicts;
    if (!addressTarget && monitor.MailRecords) verdicts = co_await RecordsAsync(*resolver, monitor, servers, cancel);

    std::vector<std::string> kept;
    for (const auto& [name, key] : keys) {
        if (key) kept.push_back(*key);
    }
    co_return blacklist::WithoutSecrets(blacklist::Report({.Resolver = *resolver,
                                                           .Address = monitor.Address,
                                                           .AddressTarget = addressTarget,
                                                           .AddressTargets = addressTargets,
                                                           .Lists = found,
                                                           .Verdicts = verdicts}),
                                        kept);
}

std::string BlacklistProbe::Cut(std::string_view text) {
    return std::string(text::CutUtf16(text::Trim(text), ReasonLength));
}

std::map<std::string, std::optional<std::string>> BlacklistProbe::KeysOf(std::span<const DnsBlacklist> lists,
                                                                         const core::CancelToken& token) const {
    std::map<std::string, std::optional<std::string>> keys;
    if (!keys_) return keys;
    for (const DnsBlacklist& list : lists) {
        if (list.KeyName && !keys.contains(*list.KeyName)) keys.emplace(*list.KeyName, keys_->Get(*list.KeyName, token));
    }
    return keys;
}

namespace {

// One list's turn among lists looked up side by side: a failure is recorded, which stops the others.
boost::asio::awaitable<blacklist::ListFound> InTurnAsync(boost::asio::awaitable<blacklist::ListFound> lookUp,
                                                         core::FirstFailure& failure) {
    try {
        co_return co_await std::move(lookUp);
    } catch (...) {
        failure.Record(std::current_exception());
    }
    co_return blacklist::ListFound{};
}

}  // namespace

boost::asio::awaitable<std::vector<BlacklistProbe::ListFound>> BlacklistProbe::LookUpAllAsync(
    std::span<const DnsBlacklist> lists, std::span<const std::string> addressTargets,
    std::span<const std::string> domainTargets, const std::map<std::string, std::optional<std::string>>& keys,
    const std::string& resolver, core::AsyncSemaphore& limiter, core::CancelToken token) {
    // A group of no operations never calls back: its awaiter would be dropped unfinished.
    if (lists.empty()) co_return std::vector<ListFound>{};

    core::FirstFailure failure(token);
    // Started on one strand, the lists ask for their slots in their order.
    const auto strand = boost::asio::make_strand(co_await boost::asio::this_coro::executor);
    using Turn = decltype(boost::asio::co_spawn(strand, std::declval<boost::asio::awaitable<ListFound>>(),
                                                boost::asio::deferred));
    std::vector<Turn> turns;
    turns.reserve(lists.size());
    for (const DnsBlacklist& list : lists) {
        const auto targets = list.Target == BlacklistTarget::Address ? addressTargets : domainTargets;
        std::optional<std::string> key;
        if (list.KeyName) {
            const auto kept = keys.find(*list.KeyName);
            if (kept != keys.end()) key = kept->second;
        }
        turns.push_back(boost::asio::co_spawn(
            strand, InTurnAsync(LookUpAsync(list, targets, std::move(key), resolver, limiter, failure.Token()), failure),
            boost::asio::deferred));
    }
    auto [completionOrder, thrown, found] =
        co_await boost::asio::experimental::make_parallel_group(std::move(turns))
            .async_wait(boost::asio::experimental::wait_for_all(), boost::asio::use_awaitable);
    failure.RethrowIfAny();
    co_return std::move(found);
}

boost::asio::awaitable<BlacklistProbe::ListFound> BlacklistProbe::LookUpAsync(
    const DnsBlacklist& list, std::span<const std::string> targets, std::optional<std::string> key,
    const std::string& resolver, core::AsyncSemaphore& limiter, core::CancelToken token) {
    ListFound found{.List = list, .Targets = static_cast<std::int32_t>(targets.size())};
    if (targets.empty()) {
        found.LeftOut = true;
        found.Words = "nothing to look up";
        co_return found;
    }
    if (!text::IsBlank(key) && !IsLabel(text::Trim(*key))) {
        found.LeftOut = true;
        found.Words = "left out: the key kept with " + KeyCommand(list) +
                      " is not one DNS label of letters, digits and hyphens; keep the key again";
        co_return found;
    }
    const std::optional<std::string> zone = list.ZoneFor(key);
    if (!zone) {
        found.LeftOut = true;
        found.Words = "left out: it answers only with a key, kept with " + KeyCommand(list);
        co_return found;
    }

    const ListTest test = co_await TestAsync(list, *zone, resolver, limiter, token);
    if (!test.Believed) {
        const std::string note = test.Note.value_or("");
        found.Refused = test.Refused;
        found.Unanswered = note.starts_with("did not answer");
        found.LeftOut = !test.Refused;
        found.Words = note;
        co_return found;
    }

    std::vector<std::string> notes;
    bool refused = false;
    std::size_t unheard = 0;
    for (const std::string& target : targets) {
        const std::string name = Blacklists::QueryName(target, *zone);
        const DnsLookup lookup = co_await AskAsync(resolver, name, DnsRecordType::A, limiter, token);
        if (lookup.Problem) {
            ++unheard;
            continue;
        }
        const std::vector<std::string> answers = DataOf(lookup, DnsRecordType::A);
        if (answers.empty()) continue;
        if (std::ranges::all_of(answers, [&list](const std::string& answer) { return list.IsRefused(answer); })) {
            refused = true;
            continue;
        }
        std::vector<std::string> codes;
        std::ranges::copy_if(answers, std::back_inserter(codes), [&list](const std::string& answer) {
            return answer.starts_with("127.") && !list.IsRefused(answer);
        });
        if (codes.empty()) {
            notes.push_back(target + " answered " + answers.front() +
                            ", which is not a listing; the resolver may answer for names that do not exist");
            continue;
        }
        std::string entry = target + " as " + codes.front();
        for (std::size_t i = 1; i < codes.size(); ++i) entry += ", " + codes[i];
        // A lookup with a problem has no records, so an unheard reason is simply left out.
        const DnsLookup reasons = co_await AskAsync(resolver, name, DnsRecordType::TXT, limiter, token);
        const std::vector<std::string> texts = DataOf(reasons, DnsRecordType::TXT);
        if (!texts.empty()) entry += ": " + Cut(texts.front());
        found.Listed.push_back(std::move(entry));
    }

    found.Unanswered = unheard == targets.size();
    found.Refused = refused && found.Listed.empty();
    found.Words = blacklist::ListWords(list, found.Listed, refused, found.Unanswered, notes);
    co_return found;
}

boost::asio::awaitable<BlacklistProbe::ListTest> BlacklistProbe::TestAsync(const DnsBlacklist& list,
                                                                           const std::string& zone,
                                                                           const std::string& resolver,
                                                                           core::AsyncSemaphore& limiter,
                                                                           core::CancelToken token) {
    std::pair<std::string, std::string> key{resolver, list.Zone};
    if (const std::optional<ListTest> stored = StoredTest(key); stored && clock_() - stored->TestedUtc < TestLife) {
        co_return *stored;
    }

    const std::string testName(Blacklists::TestPoints(list.Target));
    const DnsLookup lookup =
        co_await AskAsync(resolver, Blacklists::QueryName(testName, zone), DnsRecordType::A, limiter, token);
    // A list that could not be heard is not stored, so the next check tests it again.
    if (lookup.Problem) {
        co_return ListTest{.Note = std::string(blacklist::UnheardWords) + *lookup.Problem, .TestedUtc = clock_()};
    }

    const std::vector<std::string> answers = DataOf(lookup, DnsRecordType::A);
    ListTest test{.TestedUtc = clock_()};
    if (!answers.empty() &&
        std::ranges::all_of(answers, [&list](const std::string& answer) { return list.IsRefused(answer); })) {
        test.Refused = true;
        test.Note = "refused the query";
    } else if (std::ranges::any_of(answers, [](const std::string& answer) { return answer.starts_with("127."); })) {
        test.Note = "left out: it lists " + testName + ", which no list should, so it answers for everything";
    } else {
        test.Believed = true;
    }
    StoreTest(std::move(key), test);
    co_return test;
}

boost::asio::awaitable<BlacklistProbe::MailServers> BlacklistProbe::ServersAsync(const std::string& resolver,
                                                                                 const std::string& domain,
                                                                                 core::AsyncSemaphore& limiter,
                                                                                 core::CancelToken token) const {
    MailServers servers;
    const DnsLookup mx = co_await AskAsync(resolver, domain, DnsRecordType::MX, limiter, token);
    servers.Problem = mx.Problem;
    for (const DnsRecord& record : mx.Records) {
        if (record.Type == DnsRecordType::MX) servers.Records.push_back({record.Data, record.Priority});
    }
    std::ranges::stable_sort(servers.Records, {}, &MxHost::Preference);

    std::size_t asked = 0;
    for (const MxHost& record : servers.Records) {
        if (asked == ServersAsked) break;
        if (MailRecords::IsNullHost(record.Host)) continue;
        ++asked;
        const std::string name = MailRecords::HostName(record.Host);
        servers.LookedUp.Add(name);
        const DnsLookup ipv4 = co_await AskAsync(resolver, name, DnsRecordType::A, limiter, token);
        const std::vector<std::string> addresses = DataOf(ipv4, DnsRecordType::A);
        if (!addresses.empty()) {
            servers.Resolved.Add(name);
            for (const std::string& address : addresses) {
                if (std::ranges::find(servers.Addresses, address) == servers.Addresses.end())
                    servers.Addresses.push_back(address);
            }
            continue;
        }
        // A server with only IPv6 addresses takes mail, but its addresses are not asked about.
        const DnsLookup ipv6 = co_await AskAsync(resolver, name, DnsRecordType::AAAA, limiter, token);
        if (!DataOf(ipv6, DnsRecordType::AAAA).empty()) servers.Resolved.Add(name);
    }
    if (servers.Addresses.size() > AddressesKept) servers.Addresses.resize(AddressesKept);
    co_return servers;
}

boost::asio::awaitable<std::vector<MailRecordCheck>> BlacklistProbe::RecordsAsync(const std::string& resolver,
                                                                                  const OndrelMonitor& monitor,
                                                                                  const MailServers& servers,
                                                                                  core::CancelToken token) const {
    using monitor::HealthState;
    // One question at a time: the lists are done, and the records are few.
    core::AsyncSemaphore limiter(1);
    const std::string& domain = monitor.Address;
    std::vector<MailRecordCheck> verdicts;

    verdicts.push_back(servers.Problem ? MailRecordCheck{"MX", HealthState::Warning,
                                                         "The MX records could not be read: " + *servers.Problem}
                                       : MailRecords::Mx(servers.Records, servers.LookedUp, servers.Resolved));

    const Texts spf = co_await TextAsync(resolver, domain, limiter, token);
    verdicts.push_back(spf.Problem ? MailRecordCheck{"SPF", HealthState::Warning,
                                                     "The TXT records could not be read: " + *spf.Problem}
                                   : MailRecords::Spf(spf.Texts));

    const Texts dmarc = co_await TextAsync(resolver, "_dmarc." + domain, limiter, token);
    verdicts.push_back(dmarc.Problem ? MailRecordCheck{"DMARC", HealthState::Warning,
                                                       "The DMARC record could not be read: " + *dmarc.Problem}
                                     : MailRecords::Dmarc(dmarc.Texts));

    for (const std::string& selector : monitor.DkimSelectors) {
        const Texts dkim = co_await TextAsync(resolver, selector + "._domainkey." + domain, limiter, token);
        verdicts.push_back(dkim.Problem ? MailRecordCheck{"DKIM " + selector, HealthState::Warning,
                                                          "The DKIM key could not be read: " + *dkim.Problem}
                                        : MailRecords::Dkim(selector, dkim.Texts));
    }
    co_return verdicts;
}

boost::asio::awaitable<BlacklistProbe::Texts> BlacklistProbe::TextAsync(const std::string& resolver,
                                                                        const std::string& name,
                                                                        core::AsyncSemaphore& limiter,
                                                                        core::CancelToken token) const {
    const DnsLookup lookup = co_await AskAsync(resolver, name, DnsRecordType::TXT, limiter, token);
    if (lookup.Problem) co_return Texts{.Texts = {}, .Problem = lookup.Problem};
    co_return Texts{.Texts = DataOf(lookup, DnsRecordType::TXT), .Problem = std::nullopt};
}

boost::asio::awaitable<DnsLookup> BlacklistProbe::AskAsync(const std::string& resolver, const std::string& name,
                                                           DnsRecordType type, core::AsyncSemaphore& limiter,
                                                           core::CancelToken token) const {
    const core::AsyncSemaphore::Permit slot = co_await limiter.AcquireAsync(token);
    DnsLookup lookup = co_await query_(resolver, name, type, std::move(token));
    // A resolver that fails or refuses a question says nothing about the name; taken as an empty
    // answer, it would make a broken list look clean and a domain look as if it had no records.
    if (lookup.Answered() && lookup.ResponseCode != 0 && !lookup.NoSuchName()) {
        lookup = DnsLookup{.ResponseCode = 0,
                           .Records = {},
                           .Problem = "the resolver " + resolver + " gave no usable answer: " +
                                      DnsMessage::CodeWords(lookup.ResponseCode) + "."};
    }
    co_return lookup;
}

std::optional<BlacklistProbe::ListTest> BlacklistProbe::StoredTest(const std::pair<std::string, std::string>& key) const {
    const std::lock_guard lock(testsMutex_);
    const auto stored = tests_.find(key);
    if (stored == tests_.end()) return std::nullopt;
    return stored->second;
}

void BlacklistProbe::StoreTest(std::pair<std::string, std::string> key, const ListTest& test) {
    const std::lock_guard lock(testsMutex_);
    tests_.insert_or_assign(std::move(key), test);
}

}  // namespace wrenhold::ondrel
