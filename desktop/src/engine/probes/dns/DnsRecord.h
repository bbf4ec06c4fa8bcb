#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/project/SharedList.h"

namespace wrenhold::ondrel {

// The record types the program names. A type code read from a message that is none of these is
// carried as its number.
enum class DnsRecordType : std::uint16_t {
    A = 1,
    NS = 2,
    CNAME = 5,
    MX = 15,
    TXT = 16,
    AAAA = 28,
};

// The type's name ("A", "MX", ...), or its code in decimal for a type the program does not name.
[[nodiscard]] std::string DnsRecordTypeName(DnsRecordType type);

// One record of an answer section, its data already rendered as text.
struct DnsRecord {
    // Owner name, labels joined with "." and no final dot; the root is the empty string.
    std::string Name;
    DnsRecordType Type = DnsRecordType::A;
    // Seconds; a TTL with its top bit set is kept as the largest signed value.
    std::int32_t Ttl = 0;
    std::string Data;
    // The MX preference; 0 for every other type.
    std::int32_t Priority = 0;

    friend bool operator==(const DnsRecord&, const DnsRecord&) = default;
};

// A reply as read: its header's id, response code and truncation flag, and its answer records
// in message order. The record list compares by identity.
struct DnsAnswer {
    std::uint16_t Id = 0;
    std::int32_t ResponseCode = 0;
    bool Truncated = false;
    SharedList<DnsRecord> Records{};

    friend bool operator==(const DnsAnswer&, const DnsAnswer&) = default;
};

// The outcome of one question put to a resolver: either a reply (with any response code, a
// missing name included) or, in words, why no reply was read. The record list compares by identity.
struct DnsLookup {
    // The reply's response code; 0 when no reply was read.
    std::int32_t ResponseCode = 0;
    // The answer records; empty when no reply was read.
    SharedList<DnsRecord> Records{};
    // Why no reply was read; absent when one was.
    std::optional<std::string> Problem;

    [[nodiscard]] bool Answered() const noexcept { return !Problem.has_value(); }
    [[nodiscard]] bool NoSuchName() const noexcept { return Answered() && ResponseCode == 3; }

    friend bool operator==(const DnsLookup&, const DnsLookup&) = default;
};

}  // namespace wrenhold::ondrel
