#include "engine/probes/ping/IcmpEcho.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::ondrel::wire {
namespace {

std::string Text(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(IcmpEchoTest, PayloadIsTheLettersAToWThenAToI) {
    EXPECT_EQ(Text(EchoPayload()), "abcdefghijklmnopqrstuvwabcdefghi");
}

TEST(IcmpEchoTest, Ipv4RequestCarriesItsFieldsPayloadAndAChecksumThatVerifies) {
    const auto request = EchoRequest(false, 0x1234, 0xABCD);
    ASSERT_EQ(request.size(), 40U);
    EXPECT_EQ(ReadHeader(request), (IcmpHeader{.Type = 8, .Code = 0, .Identifier = 0x1234, .Sequence = 0xABCD}));
    EXPECT_EQ(Text(std::span(request).subspan(8)), Text(EchoPayload()));
    EXPECT_NE(request[2] | request[3], 0);
    EXPECT_EQ(InternetChecksum(request), 0);  // a message with its checksum in place sums to zero
}

TEST(IcmpEchoTest, Ipv6RequestLeavesTheChecksumToTheSystem) {
    const auto request = EchoRequest(true, 7, 1);
    EXPECT_EQ(ReadHeader(request), (IcmpHeader{.Type = 128, .Code = 0, .Identifier = 7, .Sequence = 1}));
    EXPECT_EQ(request[2], 0);
    EXPECT_EQ(request[3], 0);
}

TEST(IcmpEchoTest, ChecksumFollowsRfc1071) {
    // The example of RFC 1071 section 3: the sum of 0001 f203 f4f5 f6f7 is ddf2, whose complement is 220d.
    const std::vector<std::uint8_t> even{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(InternetChecksum(even), 0x220d);
    // An odd last byte counts as the high byte of a word.
    const std::vector<std::uint8_t> odd{0x00, 0x01, 0xf2};
    EXPECT_EQ(InternetChecksum(odd), static_cast<std::uint16_t>(~(0x0001 + 0xf200)));
}

TEST(IcmpEchoTest, ShortMessagesHaveNoHeader) {
    const std::vector<std::uint8_t> seven(7, 0);
    EXPECT_EQ(ReadHeader(seven), std::nullopt);
}

TEST(IcmpEchoTest, Ipv4HeaderIsSkippedByItsOwnLength) {
    std::vector<std::uint8_t> packet(32, 0);
    packet[0] = 0x46;  // version 4, six words of header
    packet[28] = 0x12;
    packet[29] = 0x34;
    packet[31] = 5;
    const auto message = SkipIpv4Header(packet);
    ASSERT_TRUE(message);
    EXPECT_EQ(ReadHeader(*message), (IcmpHeader{.Type = 0, .Code = 0, .Identifier = 0x1234, .Sequence = 5}));

    const std::vector<std::uint8_t> truncated{0x46, 0, 0, 0};
    EXPECT_EQ(SkipIpv4Header(truncated), std::nullopt);
    const std::vector<std::uint8_t> tooShortALength(40, 0x41);  // a header length of 4 bytes
    EXPECT_EQ(SkipIpv4Header(tooShortALength), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::ondrel::wire
