#include <gtest/gtest.h>

#include "core/io/FileIo.h"
#include "engine/probes/dns/DnsResolver.h"
#include "support/TempFolder.h"

#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::ondrel::test {
namespace {

struct ConfigurationCase {
    const char* Name;
    const char* Text;
    std::optional<std::string> Resolver;
};

// Test names show the case's name.
void PrintTo(const ConfigurationCase& c, std::ostream* out) { *out << c.Name; }

class DnsSystemResolver : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(DnsSystemResolver, TakesTheNameServerLines) {
    const wrenhold::testing::TempFolder folder;
    const auto path = folder.Path() / "resolv.conf";
    core::ReplaceFile(path, GetParam().Text);
    EXPECT_EQ(DnsResolver::SystemResolver(path), GetParam().Resolver);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DnsSystemResolver,
    ::testing::Values(
        ConfigurationCase{"FirstIpv4Wins", "search example\nnameserver 2001:db8::1\nnameserver 192.0.2.1\n"
                                           "nameserver 192.0.2.2\n", "192.0.2.1"},
        ConfigurationCase{"Ipv6InBrackets", "nameserver 2001:db8::1\nnameserver 2001:db8::2\n", "[2001:db8::1]"},
        ConfigurationCase{"LinkLocalSkipped", "nameserver fe80::1%eth0\nnameserver [fd00::53]\n", "[fd00::53]"},
        ConfigurationCase{"ZoneDropped", "nameserver fd00::53%2\n", "[fd00::53]"},
        ConfigurationCase{"OnlyLinkLocal", "nameserver fe80::1%eth0\nnameserver fe80::2\n", std::nullopt},
        ConfigurationCase{"CommentsAndBadLines",
                          "# nameserver 192.0.2.9\n;nameserver 192.0.2.8\nnameserver\nnameserver ns.example\n"
                          "  nameserver\t192.0.2.7  # the office\n",
                          "192.0.2.7"},
        ConfigurationCase{"Empty", "", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(DnsSystemResolverFile, AMissingFileGivesNone) {
    const wrenhold::testing::TempFolder folder;
    EXPECT_EQ(DnsResolver::SystemResolver(folder.Path() / "missing.conf"), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
