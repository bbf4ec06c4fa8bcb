#include <gtest/gtest.h>

#include "engine/probes/dns/DnsEndpoint.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace wrenhold::ondrel::test {
namespace {

struct EndpointCase {
    const char* Text;
    const char* Host;
    std::uint16_t Port;
};

// Test names show the text read.
void PrintTo(const EndpointCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.Text); }

class DnsEndpointParse : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(DnsEndpointParse, SplitsHostAndPort) {
    EXPECT_EQ(DnsEndpoint::Parse(GetParam().Text), (DnsEndpoint{.Host = GetParam().Host, .Port = GetParam().Port}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DnsEndpointParse,
    ::testing::Values(EndpointCase{"192.0.2.53", "192.0.2.53", 53},
                      EndpointCase{" 192.0.2.53:5353 ", "192.0.2.53", 5353},
                      EndpointCase{"ns.example:+5353", "ns.example", 5353},
                      EndpointCase{"ns.example: 65535", "ns.example", 65535},
                      // A port outside 1 to 65535, or none at all, leaves the whole text as the host.
                      EndpointCase{"192.0.2.53:0", "192.0.2.53:0", 53},
                      EndpointCase{"192.0.2.53:70000", "192.0.2.53:70000", 53},
                      EndpointCase{"192.0.2.53:-1", "192.0.2.53:-1", 53},
                      EndpointCase{"192.0.2.53:x", "192.0.2.53:x", 53},
                      EndpointCase{"[2001:db8::53]:5353", "2001:db8::53", 5353},
                      EndpointCase{"2001:db8::53", "2001:db8::53", 53},
                      EndpointCase{"[2001:db8::53]", "2001:db8::53", 53},
                      // An IPv6 address without brackets keeps its last group as part of the address.
                      EndpointCase{"2001:db8::5353", "2001:db8::5353", 53},
                      EndpointCase{":53", ":53", 53}));

}  // namespace
}  // namespace wrenhold::ondrel::test
