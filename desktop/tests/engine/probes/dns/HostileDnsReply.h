#pragma once

#include "engine/probes/dns/FakeDnsServer.h"

#include <cstddef>

namespace wrenhold::ondrel::testing {

// The most a UDP datagram over IPv4 can carry.
inline constexpr std::size_t LargestDatagram = 65'507;

// A reply to `query`, one datagram as large as UDP carries, built to make a reader hold and word as
// much text as it can: its first answer record is owned by a run of labels taking `runOctets` bytes
// (labels of 63 'a's, a shorter last one, the final zero), followed by as many NS records as fit,
// each owned by the question's name and naming the run.
[[nodiscard]] DnsBytes HostileReply(const DnsBytes& query, std::size_t runOctets);

}  // namespace wrenhold::ondrel::testing
