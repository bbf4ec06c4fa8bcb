#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/probes/blacklist/BlacklistOutcomes.h"
#include "engine/probes/blacklist/MailRecords.h"
#include "engine/project/ProbeResult.h"

// The blacklist probe's words: what a check found, made into its result. Pure functions.
namespace wrenhold::ondrel::blacklist {

// What a check found, its lists in the order of the monitor's lists.
struct Outcome {
    // The resolver text the lists were asked through.
    std::string_view Resolver;
    // The monitor's address or domain.
    std::string_view Address;
    // Whether the monitor's address is an IP address rather than a domain.
    bool AddressTarget = false;
    // What the address lists were asked about: the address, or the domain's mail servers' addresses.
    std::span<const std::string> AddressTargets;
    std::span<const ListFound> Lists;
    // The domain's mail-record verdicts; none for an address or when they are not judged.
    std::span<const MailRecordCheck> Verdicts;
};

// The failed result of a check with no resolver to ask.
[[nodiscard]] ProbeResult NoResolver();

// The result of a check: failed when every list that was asked went unheard; otherwise up, with a
// finding for any listing and one for mail-record problems, and degraded when no list gave an
// answer to go by, so that the check never reads as clean without one.
[[nodiscard]] ProbeResult Report(const Outcome& outcome);

// A list's line: its listings with the list's page, or why it listed nothing.
[[nodiscard]] std::string ListWords(const DnsBlacklist& list, std::span<const std::string> listed, bool refused,
                                    bool unheard, std::span<const std::string> notes);

// The result with every text scrubbed of credentials and every key hidden, for keys travel in the
// names asked and a list or resolver may repeat a name in its answer.
[[nodiscard]] ProbeResult WithoutSecrets(const ProbeResult& result, std::span<const std::string> keys);

}  // namespace wrenhold::ondrel::blacklist
