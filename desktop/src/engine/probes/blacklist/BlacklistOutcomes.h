#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/IgnoreCaseSet.h"
#include "engine/probes/blacklist/DnsBlacklist.h"
#include "engine/probes/blacklist/MailRecords.h"

// What the blacklist probe learns in one check, before it is worded as a result.
namespace wrenhold::ondrel::blacklist {

// How a list's words begin when its test went unheard; the resolver's problem follows.
inline constexpr std::string_view UnheardWords = "did not answer: ";

// The outcome of one list.
struct ListFound {
    DnsBlacklist List{};
    // How many targets the list was to be asked about; 0 when it had none.
    std::int32_t Targets = 0;
    // One entry per listed target: the target, " as ", its codes and the list's reason.
    std::vector<std::string> Listed{};
    // The list refused the queries (and listed nothing).
    bool Refused = false;
    // The list could not be heard through the resolver.
    bool Unanswered = false;
    // The list was not asked about the targets.
    bool LeftOut = false;
    // The list's line in the check's details.
    std::string Words{};

    friend bool operator==(const ListFound&, const ListFound&) = default;
};

// The daily sanity test of one list through one resolver.
struct ListTest {
    bool Believed = false;
    bool Refused = false;
    // Why the list is not believed.
    std::optional<std::string> Note{};
    std::chrono::system_clock::time_point TestedUtc{};

    friend bool operator==(const ListTest&, const ListTest&) = default;
};

// A domain's mail servers.
struct MailServers {
    // The MX records, by preference; equal preferences in answer order.
    std::vector<MxHost> Records{};
    // The host names (lower case, no final dot) whose addresses were asked, and those that have one.
    text::IgnoreCaseSet LookedUp{};
    text::IgnoreCaseSet Resolved{};
    // At most 5 IPv4 addresses of the servers, the targets of the address lists.
    std::vector<std::string> Addresses{};
    // Why the MX records could not be read.
    std::optional<std::string> Problem{};
};

}  // namespace wrenhold::ondrel::blacklist
