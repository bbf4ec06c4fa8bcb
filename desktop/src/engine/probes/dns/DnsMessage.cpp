#include "engine/probes/dns/DnsMessage.h"

#include <fmt/format.h>

#include "core/text/Text.h"
#include "engine/probes/dns/IdnaLabel.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {

namespace {

constexpr std::size_t HeaderLength = 12;
// Type, class, TTL and data length after a record's owner name.
constexpr std::size_t RecordFixedLength = 10;
constexpr std::uint16_t ResponseFlag = 0x8000;
constexpr std::uint16_t RecursionDesired = 0x0100;
constexpr std::uint16_t TruncatedFlag = 0x0200;
constexpr std::uint16_t ClassInternet = 1;
constexpr std::int32_t LargestTtl = 2'147'483'647;

std::uint16_t Read16(std::span<const std::uint8_t> reply, std::size_t at) {
    return static_cast<std::uint16_t>((reply[at] << 8) | reply[at + 1]);
}

std::uint32_t Read32(std::span<const std::uint8_t> reply, std::size_t at) {
    return (std::uint32_t{Read16(reply, at)} << 16) | Read16(reply, at + 2);
}

}  // namespace

std::string DnsRecordTypeName(DnsRecordType type) {
    switch (type) {
        case DnsRecordType::A: return "A";
        case DnsRecordType::NS: return "NS";
        case DnsRecordType::CNAME: return "CNAME";
        case DnsRecordType::MX: return "MX";
        case DnsRecordType::TXT: return "TXT";
        case DnsRecordType::AAAA: return "AAAA";
    }
    return std::to_string(static_cast<std::uint16_t>(type));
}

void DnsMessage::Pair(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::vector<std::uint8_t> DnsMessage::Query(std::uint16_t id, std::string_view name, std::uint16_t type) {
    std::vector<std::uint8_t> message;
    Pair(message, id);
    Pair(message, RecursionDesired);
    Pair(message, 1);  // one question
    Pair(message, 0);  // no answer, authority or additional records
    Pair(message, 0);
    Pair(message, 0);

    std::string_view rest = text::Trim(name);
    while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
    while (!rest.empty()) {
        const std::size_t dot = rest.find('.');
        // White space around a label is dropped with it, so a name of dots and spaces is the root.
        const std::string_view label = text::Trim(rest.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        if (label.empty()) continue;
        const std::string wire = IdnaLabel(label, name);
        message.push_back(static_cast<std::uint8_t>(wire.size()));
        message.insert(message.end(), wire.begin(), wire.end());
    }
    message.push_back(0);
    // The name alone, from its first length byte to its final zero: replies are read with the limit
    // of RFC 1035, so a longer name could never be answered.
    if (message.size() - HeaderLength > MaxNameOctets) {
        // As text, a name has no first length byte and no final zero.
        throw OndrelException(fmt::format("A DNS name can not be longer than {} characters: {}", MaxNameOctets - 2,
                                          text::Trim(name)));
    }

    Pair(message, type);
    Pair(message, ClassInternet);
    return message;
}

DnsAnswer DnsMessage::Parse(std::span<const std::uint8_t> reply) {
    if (reply.size() < HeaderLength) {
        throw OndrelException("The resolver's answer was too short to be a DNS message.");
    }
    const std::uint16_t flags = Read16(reply, 2);
    const std::uint16_t questions = Read16(reply, 4);
    const std::uint16_t answers = Read16(reply, 6);

    std::size_t position = HeaderLength;
    for (std::uint16_t i = 0; i < questions; ++i) {
        (void)ReadName(reply, position);
        position += 4;  // type and class
    }

    // A reply cut short after whole records (a truncated UDP answer) still gives those records.
    std::vector<DnsRecord> records;
    while (records.size() < answers && records.size() < MaxRecords && position < reply.size()) {
        std::string owner = ReadName(reply, position);
        if (reply.size() - position < RecordFixedLength) break;
        const auto type = static_cast<DnsRecordType>(Read16(reply, position));
        const std::uint32_t rawTtl = Read32(reply, position + 4);
        const std::int32_t ttl = rawTtl > static_cast<std::uint32_t>(LargestTtl) ? LargestTtl
                                                                                 : static_cast<std::int32_t>(rawTtl);
        const std::size_t dataLength = Read16(reply, position + 8);
        position += RecordFixedLength;
        if (dataLength > reply.size() - position) break;
        records.push_back(Record(reply, std::move(owner), type, ttl, position, dataLength));
        position += dataLength;
    }

    return DnsAnswer{.Id = Read16(reply, 0),
                     .ResponseCode = flags & 0xF,
                     .Truncated = (flags & TruncatedFlag) != 0,
                     .Records = std::move(records)};
}

bool DnsMessage::Answers(std::span<const std::uint8_t> query, std::span<const std::uint8_t> reply) {
    if (reply.size() < HeaderLength || query.size() < HeaderLength) return false;
    const bool isResponse = (Read16(reply, 2) & ResponseFlag) != 0;
    if (!isResponse || Read16(reply, 0) != Read16(query, 0) || Read16(reply, 4) != 1) return false;
    try {
        std::size_t asked = HeaderLength;
        std::size_t echoed = HeaderLength;
        const std::string askedName = ReadName(query, asked);
        const std::string echoedName = ReadName(reply, echoed);
        if (query.size() - asked < 4 || reply.size() - echoed < 4) return false;
        return text::EqualsIgnoreCase(askedName, echoedName) && Read32(query, asked) == Read32(reply, echoed);
    } catch (const OndrelException&) {
        return false;
    }
}

std::string DnsMessage::CodeWords(int responseCode) {
    switch (responseCode) {
        case 0: return "no error";
        case 1: return "the resolver could not read the query";
        case 2: return "the resolver failed";
        case 3: return "the name does not exist";
        case 4: return "the resolver does not support the query";
        case 5: return "the resolver refused the query";
        default: return fmt::format("response code {}", responseCode);
    }
}

std::optional<DnsRecordType> DnsMessage::ParseType(std::string_view text) {
    const std::string name = text::ToUpper(text::Trim(text));
    for (const DnsRecordType type : {DnsRecordType::A, DnsRecordType::NS, DnsRecordType::CNAME, DnsRecordType::MX,
                                     DnsRecordType::TXT, DnsRecordType::AAAA}) {
        if (name == DnsRecordTypeName(type)) return type;
    }
    return std::nullopt;
}

}  // namespace wrenhold::ondrel
