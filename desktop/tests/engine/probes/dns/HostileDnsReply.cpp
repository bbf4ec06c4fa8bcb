#include "engine/probes/dns/HostileDnsReply.h"

#include <algorithm>
#include <cstdint>

namespace wrenhold::ondrel::testing {
namespace {

void Put16(DnsBytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

DnsBytes HostileReply(const DnsBytes& query, std::size_t runOctets) {
    std::size_t questionEnd = 12;
    while (query.at(questionEnd) != 0) questionEnd += query.at(questionEnd) + 1u;
    questionEnd += 1 + 4;
    DnsBytes reply(query.begin(), query.begin() + static_cast<std::ptrdiff_t>(questionEnd));
    reply.at(2) = 0x81;
    reply.at(3) = 0x80;

    const std::size_t run = reply.size();
    for (std::size_t left = runOctets - 1; left > 0;) {
        const std::size_t length = std::min<std::size_t>(63, left - 1);
        reply.push_back(static_cast<std::uint8_t>(length));
        reply.insert(reply.end(), length, 'a');
        left -= length + 1;
    }
    reply.push_back(0);
    // The run's own record: a TXT record with no data.
    Put16(reply, 16);
    Put16(reply, 1);
    Put16(reply, 0);
    Put16(reply, 300);
    Put16(reply, 0);

    std::size_t answers = 1;
    constexpr std::size_t NsRecord = 2 + 10 + 2;
    while (reply.size() + NsRecord <= LargestDatagram && answers < 0xFFFF) {
        Put16(reply, 0xC00C);  // the question's name
        Put16(reply, 2);
        Put16(reply, 1);
        Put16(reply, 0);
        Put16(reply, 300);
        Put16(reply, 2);
        Put16(reply, 0xC000 | run);
        ++answers;
    }
    reply.at(6) = static_cast<std::uint8_t>(answers >> 8);
    reply.at(7) = static_cast<std::uint8_t>(answers & 0xFF);
    return reply;
}

}  // namespace wrenhold::ondrel::testing
