#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wrenhold::ondrel {

// The outcome of one echo, named and numbered as in the common set of ICMP status codes that the
// ping probe's words follow. Each ICMP error and each refusal of a send by the system maps to one.
enum class IcmpStatus : std::int32_t {
    Success = 0,
    DestinationNetworkUnreachable = 11002,
    DestinationHostUnreachable = 11003,
    // Also the code of "destination protocol unreachable"; see IcmpStatusName.
    DestinationProhibited = 11004,
    DestinationPortUnreachable = 11005,
    NoResources = 11006,
    BadOption = 11007,
    HardwareError = 11008,
    PacketTooBig = 11009,
    TimedOut = 11010,
    BadRoute = 11012,
    TtlExpired = 11013,
    TtlReassemblyTimeExceeded = 11014,
    ParameterProblem = 11015,
    SourceQuench = 11016,
    BadDestination = 11018,
    DestinationUnreachable = 11040,
    TimeExceeded = 11041,
    BadHeader = 11042,
    UnrecognizedNextHeader = 11043,
    IcmpError = 11044,
    DestinationScopeMismatch = 11045,
};

// The status's name, such as "PacketTooBig"; nothing for a code outside the set. Code 11004 is named
// "DestinationProhibited": the set gives it to both "protocol unreachable" and "prohibited", and an
// echo, whose protocol every host speaks, only meets the second.
[[nodiscard]] std::optional<std::string_view> IcmpStatusName(IcmpStatus status) noexcept;

// The status an ICMP error message reports, by the message's type and code.
[[nodiscard]] IcmpStatus IcmpV4ErrorStatus(std::uint8_t type, std::uint8_t code) noexcept;
[[nodiscard]] IcmpStatus IcmpV6ErrorStatus(std::uint8_t type, std::uint8_t code) noexcept;

// The status of an echo that the system refused to send, by the error number of the refusal: the
// verdict of the route the destination takes (none, unreachable, prohibited, blackhole) or a lack of
// room. Nothing for an error that says this machine cannot send at all.
[[nodiscard]] std::optional<IcmpStatus> SendErrorStatus(int error) noexcept;

}  // namespace wrenhold::ondrel
