#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/probes/ssh/KeyEncoding.h"
#include "engine/probes/ssh/SecretBytes.h"
#include "engine/probes/ssh/SshKeyException.h"
#include "engine/probes/ssh/SshWire.h"

namespace wrenhold::ondrel::test {
namespace {

struct Base64Case {
    const char* Encoded;
    std::string Decoded;
};

// Test names show the encoded text.
void PrintTo(const Base64Case& c, std::ostream* out) { *out << ::testing::PrintToString(c.Encoded); }

class KeyEncodingBase64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(KeyEncodingBase64, DecodesWithoutThePaddingsZeroBytes) {
    EXPECT_EQ(std::string(DecodeBase64(GetParam().Encoded).Text()), GetParam().Decoded);
}

TEST_P(KeyEncodingBase64, EncodesBackInLines) {
    const std::string decoded = GetParam().Decoded;
    SecretBytes out;
    AppendBase64Lines(out, std::span(reinterpret_cast<const unsigned char*>(decoded.data()), decoded.size()), 8);
    std::string joined;
    for (const char c : out.Text()) {
        if (c != '\n') joined += c;
    }
    EXPECT_EQ(joined, GetParam().Encoded);
    EXPECT_TRUE(out.Empty() || out.Text().ends_with('\n'));
}

INSTANTIATE_TEST_SUITE_P(Table, KeyEncodingBase64,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"Zg==", "f"}, Base64Case{"Zm8=", "fo"},
                                           Base64Case{"Zm9v", "foo"}, Base64Case{"Zm9vYg==", "foob"},
                                           Base64Case{"Zm9vYmFy", "foobar"},
                                           Base64Case{"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
                                           Base64Case{"Zm9vYmFyYmF6cXV4", "foobarbazqux"}));

TEST(KeyEncodingBase64Lines, BreaksAfterEveryWholeLine) {
    SecretBytes out;
    const std::string data = "foobarbazqux";  // 16 characters of base64
    AppendBase64Lines(out, std::span(reinterpret_cast<const unsigned char*>(data.data()), data.size()), 8);
    EXPECT_EQ(out.Text(), "Zm9vYmFy\nYmF6cXV4\n");
}

TEST(KeyEncodingBase64, RefusesMalformedText) {
    for (const char* text : {"Zm9", "Zm9v\n", "Zm9v YmFy", "Zm*v", "Zm9v====", "Zm=v", "Z===", "Zg==Zm9v"}) {
        EXPECT_THROW((void)DecodeBase64(text), SshKeyException) << text;
    }
}

TEST(KeyEncodingHex, DecodesEitherCase) {
    EXPECT_EQ(std::string(DecodeHex("00ff7fA0").Text()), std::string("\x00\xff\x7f\xa0", 4));
    EXPECT_EQ(DecodeHex("").Size(), 0U);
    for (const char* text : {"0", "0g", "0x00", " 00"}) {
        EXPECT_THROW((void)DecodeHex(text), SshKeyException) << text;
    }
}

TEST(SecretBytesAppend, KeepsEveryByteAcrossGrowth) {
    SecretBytes bytes;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const auto byte = static_cast<unsigned char>(i * 7);
        bytes.Append(byte);
        expected += static_cast<char>(byte);
    }
    EXPECT_EQ(bytes.Text(), expected);
    bytes.Shrink(10);
    EXPECT_EQ(bytes.Text(), expected.substr(0, 10));
    bytes.Shrink(20);
    EXPECT_EQ(bytes.Size(), 10U);
}

TEST(SshWire, WritesAndReadsStringsAndNumbers) {
    SecretBytes blob;
    AppendString(blob, "ssh-ed25519");
    AppendUint32(blob, 0x01020304U);
    AppendString(blob, "");
    EXPECT_EQ(blob.Text().substr(0, 15), std::string("\0\0\0\x0bssh-ed25519", 15));

    SshWireReader reader(blob.Bytes());
    EXPECT_EQ(reader.ReadText(), "ssh-ed25519");
    EXPECT_EQ(reader.ReadUint32(), 0x01020304U);
    EXPECT_EQ(reader.ReadText(), "");
    EXPECT_EQ(reader.Remaining(), 0U);
    EXPECT_THROW((void)reader.ReadUint32(), SshKeyException);
}

TEST(SshWire, RefusesAStringLongerThanTheBlob) {
    SecretBytes blob;
    AppendUint32(blob, 5);
    blob.Append("abcd");
    SshWireReader reader(blob.Bytes());
    EXPECT_THROW((void)reader.ReadString(), SshKeyException);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
