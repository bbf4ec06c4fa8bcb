#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The data of SNMP as the client and the probe see it: one value of an answer, a variable
// binding and a PDU, with the words in which values are shown to the user.
namespace wrenhold::ondrel {

// Value tags that the reader and the words tell apart.
namespace SnmpTag {
inline constexpr std::uint8_t Integer = 0x02;
inline constexpr std::uint8_t OctetString = 0x04;
inline constexpr std::uint8_t Null = 0x05;
inline constexpr std::uint8_t ObjectId = 0x06;
inline constexpr std::uint8_t Sequence = 0x30;
inline constexpr std::uint8_t IpAddress = 0x40;
inline constexpr std::uint8_t Counter32 = 0x41;
inline constexpr std::uint8_t Gauge32 = 0x42;
inline constexpr std::uint8_t TimeTicks = 0x43;
inline constexpr std::uint8_t Counter64 = 0x46;
inline constexpr std::uint8_t NoSuchObject = 0x80;
inline constexpr std::uint8_t NoSuchInstance = 0x81;
inline constexpr std::uint8_t EndOfMibView = 0x82;
}  // namespace SnmpTag

// One value of an answer. The reader sets exactly one of the optional members, chosen by the
// tag; a value the system makes up for a missing binding sets none.
struct SnmpValue {
    std::uint8_t Tag = 0;
    std::optional<std::int64_t> Number;
    std::optional<std::uint64_t> Unsigned;
    std::optional<std::vector<std::uint8_t>> Bytes;
    std::optional<std::string> Oid;

    // NULL, noSuchObject, noSuchInstance or endOfMibView: the device has no value to give.
    [[nodiscard]] bool Missing() const noexcept;

    // The value as a number: an integer or counter, or an OCTET STRING holding a decimal number
    // in the invariant culture (sign, point and exponent allowed, no thousands separators).
    [[nodiscard]] std::optional<double> AsNumber() const;

    // The value in words for the user.
    [[nodiscard]] std::string Words() const;

    // Octets as text when they are text (trailing NULs dropped, white space trimmed), otherwise
    // all of them as upper-case hexadecimal.
    [[nodiscard]] static std::string Text(std::span<const std::uint8_t> octets);

    friend bool operator==(const SnmpValue&, const SnmpValue&) = default;
};

struct SnmpBinding {
    std::string Oid;
    SnmpValue Value;

    friend bool operator==(const SnmpBinding&, const SnmpBinding&) = default;
};

// A PDU as read from an answer; Type is its tag (0xA2 Response, 0xA8 Report, ...).
struct SnmpPdu {
    std::uint8_t Type = 0;
    std::int32_t RequestId = 0;
    std::int32_t ErrorStatus = 0;
    std::int32_t ErrorIndex = 0;
    std::vector<SnmpBinding> Bindings;

    friend bool operator==(const SnmpPdu&, const SnmpPdu&) = default;
};

}  // namespace wrenhold::ondrel
