#include "engine/probes/dns/DnsEndpoint.h"

#include "core/text/Text.h"

#include <charconv>
#include <optional>

namespace wrenhold::ondrel {

namespace {

constexpr std::uint16_t DnsPort = 53;

// The text without its leading "[" and trailing "]" characters.
std::string_view Unbracketed(std::string_view text) {
    while (!text.empty() && text.front() == '[') text.remove_prefix(1);
    while (!text.empty() && text.back() == ']') text.remove_suffix(1);
    return text;
}

// A port from 1 to 65535, with white space and a sign allowed around and before the digits.
std::optional<std::uint16_t> PortNumber(std::string_view text) {
    text = text::Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

DnsEndpoint DnsEndpoint::Parse(std::string_view resolver) {
    const std::string_view text = text::Trim(resolver);
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && colon > 0) {
        const bool bracketed = text.front() == '[' && text[colon - 1] == ']';
        const bool onlyColon = text.find(':') == colon;
        if (bracketed || onlyColon) {
            if (const auto port = PortNumber(text.substr(colon + 1))) {
                return DnsEndpoint{.Host = std::string(Unbracketed(text.substr(0, colon))), .Port = *port};
            }
        }
    }
    return DnsEndpoint{.Host = std::string(Unbracketed(text)), .Port = DnsPort};
}

}  // namespace wrenhold::ondrel
