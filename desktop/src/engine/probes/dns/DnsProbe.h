#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/dns/DnsRecord.h"
#include "engine/project/SharedList.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// Checks that a name has records of a type and, when the monitor names an Expected value, that one
// of them matches it. With a Resolver in the monitor it asks that resolver itself, over UDP, and over
// TCP only when the UDP answer was cut short without any record of the type; without one it asks this
// computer's resolver, which gives addresses only. Keeps nothing between checks.
class DnsProbe final : public IOndrelProbe {
public:
    // What one look-up found.
    struct Found {
        // Every record of the answer, of every type, in answer order.
        SharedList<DnsRecord> Records{};
        // Why there are no records to judge; absent when the look-up gave an answer.
        std::optional<std::string> Problem{};
        // The resolver's answer was truncated, so records may be missing.
        bool Truncated = false;

        friend bool operator==(const Found&, const Found&) = default;
    };

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // One question to the named resolver (see DnsEndpoint::Parse), over UDP, with no time limit
    // of its own: the token ends it. A truncated answer with records of the type is used as it is
    // (Truncated); one without is asked again once over TCP and that answer is used. A response code
    // other than 0 and a socket failure are a Problem, and so are a resolver whose only answers until
    // the token ended the wait could not be read and a TCP answer that can not be read. Throws
    // OndrelException for a name that can not be written as a DNS name.
    [[nodiscard]] static boost::asio::awaitable<Found> ResolverAsync(std::string name, DnsRecordType type,
                                                                     std::string resolver, core::CancelToken cancel);

    // The addresses of the name from this computer's resolver, as records with a TTL of 0: IPv6
    // for AAAA, IPv4 for any other type. An address given as the name is taken as it is.
    [[nodiscard]] static boost::asio::awaitable<Found> SystemAsync(std::string name, DnsRecordType type,
                                                                   core::CancelToken cancel);

    // Whether a record holds the expected text (trimmed, without final dots), ignoring case: any
    // part of a TXT record, the whole data (without final dots) of any other.
    [[nodiscard]] static bool Matches(const DnsRecord& record, std::string_view expected);
};

}  // namespace wrenhold::ondrel
