#include "engine/probes/snmp/SnmpValue.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "core/crypto/Sha256.h"
#include "core/text/Text.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::size_t IpV4Octets = 4;

std::string_view AsChars(std::span<const std::uint8_t> octets) noexcept {
    return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

bool IsControl(char32_t c) noexcept {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool IsTextControl(char32_t c) noexcept {
    return IsControl(c) && c != U'\r' && c != U'\n' && c != U'\t';
}

// A decimal number with an optional sign, point and exponent, and nothing else: the letters
// that std::from_chars would also take ("inf", "nan") are no number a device reports.
std::optional<double> ParseInvariant(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    const bool plain = std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    });
    double value = 0;
    const auto* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (!plain || text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool SnmpValue::Missing() const noexcept {
    return Tag == SnmpTag::Null || Tag == SnmpTag::NoSuchObject || Tag == SnmpTag::NoSuchInstance ||
           Tag == SnmpTag::EndOfMibView;
}

std::optional<double> SnmpValue::AsNumber() const {
    if (Number) {
        return static_cast<double>(*Number);
    }
    if (Unsigned) {
        return static_cast<double>(*Unsigned);
    }
    if (Tag == SnmpTag::OctetString && Bytes) {
        return ParseInvariant(text::Trim(text::ToValidUtf8(AsChars(*Bytes))));
    }
    return std::nullopt;
}

std::string SnmpValue::Words() const {
    const auto octets = Bytes ? std::span<const std::uint8_t>(*Bytes) : std::span<const std::uint8_t>();
    switch (Tag) {
        case SnmpTag::OctetString: return Text(octets);
        case SnmpTag::Null: return "nothing";
        case SnmpTag::ObjectId: return Oid.value_or("");
        case SnmpTag::NoSuchObject: return "no such object";
        case SnmpTag::NoSuchInstance: return "no such instance";
        case SnmpTag::EndOfMibView: return "end of the MIB";
        case SnmpTag::IpAddress:
            if (octets.size() == IpV4Octets) {
                return fmt::format("{}.{}.{}.{}", octets[0], octets[1], octets[2], octets[3]);
            }
            break;
        default: break;
    }
    if (Number) {
        return fmt::format("{}", *Number);
    }
    if (Unsigned) {
        return fmt::format("{}", *Unsigned);
    }
    return core::ToHex(octets, true);
}

std::string SnmpValue::Text(std::span<const std::uint8_t> octets) {
    std::string decoded = text::ToValidUtf8(AsChars(octets));
    while (!decoded.empty() && decoded.back() == '\0') {
        decoded.pop_back();
    }
    for (std::size_t at = 0; at < decoded.size();) {
        if (IsTextControl(text::NextCodePoint(decoded, at))) {
            return core::ToHex(octets, true);
        }
    }
    return std::string(text::Trim(decoded));
}

}  // namespace wrenhold::ondrel
