#include "engine/probes/ping/IcmpStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace wrenhold::ondrel {
namespace {

struct ErrorCase {
    std::uint8_t Type;
    std::uint8_t Code;
    IcmpStatus Status;
};

TEST(IcmpStatusTest, Ipv4ErrorsMapToTheirStatus) {
    const ErrorCase cases[] = {
        {3, 0, IcmpStatus::DestinationNetworkUnreachable},  {3, 6, IcmpStatus::DestinationNetworkUnreachable},
        {3, 1, IcmpStatus::DestinationHostUnreachable},     {3, 7, IcmpStatus::DestinationHostUnreachable},
        {3, 2, IcmpStatus::DestinationProhibited},          {3, 13, IcmpStatus::DestinationProhibited},
        {3, 3, IcmpStatus::DestinationPortUnreachable},     {3, 4, IcmpStatus::PacketTooBig},
        {3, 5, IcmpStatus::BadRoute},                       {3, 200, IcmpStatus::DestinationUnreachable},
        {11, 0, IcmpStatus::TtlExpired},                    {11, 1, IcmpStatus::TtlReassemblyTimeExceeded},
        {12, 0, IcmpStatus::ParameterProblem},              {4, 0, IcmpStatus::SourceQuench},
        {42, 0, IcmpStatus::IcmpError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IcmpV4ErrorStatus(c.Type, c.Code), c.Status) << "type " << int{c.Type} << " code " << int{c.Code};
    }
}

TEST(IcmpStatusTest, Ipv6ErrorsMapToTheirStatus) {
    const ErrorCase cases[] = {
        {1, 0, IcmpStatus::DestinationNetworkUnreachable}, {1, 1, IcmpStatus::DestinationProhibited},
        {1, 2, IcmpStatus::DestinationScopeMismatch},      {1, 3, IcmpStatus::DestinationHostUnreachable},
        {1, 4, IcmpStatus::DestinationPortUnreachable},    {1, 6, IcmpStatus::DestinationUnreachable},
        {2, 0, IcmpStatus::PacketTooBig},                  {3, 0, IcmpStatus::TtlExpired},
        {3, 1, IcmpStatus::TtlReassemblyTimeExceeded},     {4, 0, IcmpStatus::BadHeader},
        {4, 1, IcmpStatus::UnrecognizedNextHeader},        {4, 2, IcmpStatus::BadOption},
        {4, 9, IcmpStatus::ParameterProblem},              {100, 0, IcmpStatus::IcmpError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IcmpV6ErrorStatus(c.Type, c.Code), c.Status) << "type " << int{c.Type} << " code " << int{c.Code};
    }
}

TEST(IcmpStatusTest, RoutesThatRefuseASendGiveAStatusAndOtherErrorsNone) {
    const std::pair<int, std::optional<IcmpStatus>> cases[] = {
        {ENETUNREACH, IcmpStatus::DestinationNetworkUnreachable},
        {EHOSTUNREACH, IcmpStatus::DestinationHostUnreachable},
        {EACCES, IcmpStatus::DestinationProhibited},
        {EINVAL, IcmpStatus::BadRoute},
        {EMSGSIZE, IcmpStatus::PacketTooBig},
        {ENOBUFS, IcmpStatus::NoResources},
        {EBADF, std::nullopt},
        {EAFNOSUPPORT, std::nullopt},
    };
    for (const auto& [error, status] : cases) EXPECT_EQ(SendErrorStatus(error), status) << "errno " << error;
}

TEST(IcmpStatusTest, NamesFollowTheStatusSetAndCodesOutsideItHaveNone) {
    EXPECT_EQ(IcmpStatusName(IcmpStatus::DestinationProhibited), "DestinationProhibited");
    EXPECT_EQ(IcmpStatusName(IcmpStatus::TtlReassemblyTimeExceeded), "TtlReassemblyTimeExceeded");
    EXPECT_EQ(IcmpStatusName(IcmpStatus::DestinationScopeMismatch), "DestinationScopeMismatch");
    EXPECT_EQ(IcmpStatusName(static_cast<IcmpStatus>(11011)), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::ondrel
