#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/probes/dns/DnsRecord.h"

namespace wrenhold::ondrel {

// The DNS wire format (RFC 1035) as the program's own client speaks it: one query for one name
// and type, and the header and answer section of a reply. No sockets; every function is pure.
class DnsMessage {
public:
    DnsMessage() = delete;

    // A recursive query for `name` (white space and dots at the ends ignored, empty labels
    // dropped, a label with characters outside ASCII sent as its IDNA A-label). Throws
    // OndrelException for a label over 63 bytes on the wire or one that has no A-label, and for a
    // name over MaxNameOctets on the wire.
    [[nodiscard]] static std::vector<std::uint8_t> Query(std::uint16_t id, std::string_view name, std::uint16_t type);

    // The most octets a name takes on the wire, its length bytes and final zero included (RFC 1035).
    static constexpr std::size_t MaxNameOctets = 255;

    // The most answer records a reply gives; far more than an honest answer carries, and a bound on
    // what a hostile one can make the program hold.
    static constexpr std::size_t MaxRecords = 100;

    // Reads one reply (without a TCP length prefix). Throws OndrelException when it can not be
    // read, a name longer than DNS allows (255 bytes on the wire) among it; answer records cut off by
    // the end of the reply, and those after the first MaxRecords, are left out without an error.
    [[nodiscard]] static DnsAnswer Parse(std::span<const std::uint8_t> reply);

    // Whether `reply` answers `query` (a message of Query): its QR bit is set, and its id and its
    // one question (name ignoring ASCII case, type and class) are the query's. A reply too broken
    // to tell is no answer.
    [[nodiscard]] static bool Answers(std::span<const std::uint8_t> query, std::span<const std::uint8_t> reply);

    // A response code in words, for messages.
    [[nodiscard]] static std::string CodeWords(int responseCode);

    // A record type as a user writes it (any case, white space around it), or none.
    [[nodiscard]] static std::optional<DnsRecordType> ParseType(std::string_view text);

private:
    static void Pair(std::vector<std::uint8_t>& out, std::uint16_t value);
    // Reads a possibly compressed name at `position` and moves `position` past it.
    static std::string ReadName(std::span<const std::uint8_t> reply, std::size_t& position);
    static DnsRecord Record(std::span<const std::uint8_t> reply, std::string name, DnsRecordType type,
                            std::int32_t ttl, std::size_t dataStart, std::size_t dataLength);
};

}  // namespace wrenhold::ondrel
