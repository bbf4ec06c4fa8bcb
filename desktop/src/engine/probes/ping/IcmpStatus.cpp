#include "engine/probes/ping/IcmpStatus.h"

#include <netinet/icmp6.h>
#include <netinet/ip_icmp.h>

#include <cerrno>

namespace wrenhold::ondrel {

std::optional<std::string_view> IcmpStatusName(IcmpStatus status) noexcept {
    switch (status) {
        case IcmpStatus::Success: return "Success";
        case IcmpStatus::DestinationNetworkUnreachable: return "DestinationNetworkUnreachable";
        case IcmpStatus::DestinationHostUnreachable: return "DestinationHostUnreachable";
        case IcmpStatus::DestinationProhibited: return "DestinationProhibited";
        case IcmpStatus::DestinationPortUnreachable: return "DestinationPortUnreachable";
        case IcmpStatus::NoResources: return "NoResources";
        case IcmpStatus::BadOption: return "BadOption";
        case IcmpStatus::HardwareError: return "HardwareError";
        case IcmpStatus::PacketTooBig: return "PacketTooBig";
        case IcmpStatus::TimedOut: return "TimedOut";
        case IcmpStatus::BadRoute: return "BadRoute";
        case IcmpStatus::TtlExpired: return "TtlExpired";
        case IcmpStatus::TtlReassemblyTimeExceeded: return "TtlReassemblyTimeExceeded";
        case IcmpStatus::ParameterProblem: return "ParameterProblem";
        case IcmpStatus::SourceQuench: return "SourceQuench";
        case IcmpStatus::BadDestination: return "BadDestination";
        case IcmpStatus::DestinationUnreachable: return "DestinationUnreachable";
        case IcmpStatus::TimeExceeded: return "TimeExceeded";
        case IcmpStatus::BadHeader: return "BadHeader";
        case IcmpStatus::UnrecognizedNextHeader: return "UnrecognizedNextHeader";
        case IcmpStatus::IcmpError: return "IcmpError";
        case IcmpStatus::DestinationScopeMismatch: return "DestinationScopeMismatch";
    }
    return std::nullopt;
}

IcmpStatus IcmpV4ErrorStatus(std::uint8_t type, std::uint8_t code) noexcept {
    switch (type) {
        case ICMP_DEST_UNREACH:
            switch (code) {
                case ICMP_NET_UNREACH:
                case ICMP_NET_UNKNOWN:
                case ICMP_NET_UNR_TOS: return IcmpStatus::DestinationNetworkUnreachable;
                case ICMP_HOST_UNREACH:
                case ICMP_HOST_UNKNOWN:
                case ICMP_HOST_UNR_TOS: return IcmpStatus::DestinationHostUnreachable;
                case ICMP_PROT_UNREACH:
                case ICMP_NET_ANO:
                case ICMP_HOST_ANO:
                case ICMP_PKT_FILTERED:
                case ICMP_PREC_VIOLATION:
                case ICMP_PREC_CUTOFF: return IcmpStatus::DestinationProhibited;
                case ICMP_PORT_UNREACH: return IcmpStatus::DestinationPortUnreachable;
                case ICMP_FRAG_NEEDED: return IcmpStatus::PacketTooBig;
                case ICMP_SR_FAILED: return IcmpStatus::BadRoute;
                default: return IcmpStatus::DestinationUnreachable;
            }
        case ICMP_TIME_EXCEEDED:
            return code == ICMP_EXC_FRAGTIME ? IcmpStatus::TtlReassemblyTimeExceeded : IcmpStatus::TtlExpired;
        case ICMP_PARAMETERPROB: return IcmpStatus::ParameterProblem;
        case ICMP_SOURCE_QUENCH: return IcmpStatus::SourceQuench;
        default: return IcmpStatus::IcmpError;
    }
}

IcmpStatus IcmpV6ErrorStatus(std::uint8_t type, std::uint8_t code) noexcept {
    switch (type) {
        case ICMP6_DST_UNREACH:
            switch (code) {
                case ICMP6_DST_UNREACH_NOROUTE: return IcmpStatus::DestinationNetworkUnreachable;
                case ICMP6_DST_UNREACH_ADMIN: return IcmpStatus::DestinationProhibited;
                case ICMP6_DST_UNREACH_BEYONDSCOPE: return IcmpStatus::DestinationScopeMismatch;
                case ICMP6_DST_UNREACH_ADDR: return IcmpStatus::DestinationHostUnreachable;
                case ICMP6_DST_UNREACH_NOPORT: return IcmpStatus::DestinationPortUnreachable;
                default: return IcmpStatus::DestinationUnreachable;
            }
        case ICMP6_PACKET_TOO_BIG: return IcmpStatus::PacketTooBig;
        case ICMP6_TIME_EXCEEDED:
            return code == ICMP6_TIME_EXCEED_REASSEMBLY ? IcmpStatus::TtlReassemblyTimeExceeded
                                                        : IcmpStatus::TtlExpired;
        case ICMP6_PARAM_PROB:
            switch (code) {
                case ICMP6_PARAMPROB_HEADER: return IcmpStatus::BadHeader;
                case ICMP6_PARAMPROB_NEXTHEADER: return IcmpStatus::UnrecognizedNextHeader;
                case ICMP6_PARAMPROB_OPTION: return IcmpStatus::BadOption;
                default: return IcmpStatus::ParameterProblem;
            }
        default: return IcmpStatus::IcmpError;
    }
}

std::optional<IcmpStatus> SendErrorStatus(int error) noexcept {
    switch (error) {
        case ENETUNREACH: return IcmpStatus::DestinationNetworkUnreachable;  // no route at all
        case EHOSTUNREACH: return IcmpStatus::DestinationHostUnreachable;    // an "unreachable" route
        case EACCES:                                                          // a "prohibit" route
        case EPERM: return IcmpStatus::DestinationProhibited;                 // a firewall rule
        case EINVAL: return IcmpStatus::BadRoute;                             // a "blackhole" route
        case EMSGSIZE: return IcmpStatus::PacketTooBig;
        case EAGAIN:
        case ENOBUFS: return IcmpStatus::NoResources;
        default: return std::nullopt;
    }
}

}  // namespace wrenhold::ondrel
