#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/probes/ssh/SftpSession.h"

namespace wrenhold::ondrel::test {
namespace {

// 43 base64 characters: the unpadded length of a SHA-256 digest.
const std::string Digest = "uWAm+h5K/waC9KsZ6HHqtJWrcYAOpMk/rs9NihjTWqs";

struct FingerprintCase {
    std::string Text;
    std::string Expected;
};

// Test names show the text read.
void PrintTo(const FingerprintCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.Text); }

class SftpSessionFingerprint : public ::testing::TestWithParam<FingerprintCase> {};

TEST_P(SftpSessionFingerprint, GivesTheNormalForm) {
    EXPECT_EQ(SftpSession::Fingerprint(GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SftpSessionFingerprint,
    ::testing::Values(FingerprintCase{"SHA256:" + Digest, "SHA256:" + Digest},
                      FingerprintCase{Digest, "SHA256:" + Digest},
                      FingerprintCase{"sha256:" + Digest + "=", "SHA256:" + Digest},
                      FingerprintCase{"Sha256:" + Digest, "SHA256:" + Digest},
                      FingerprintCase{"  \tSHA256:" + Digest + " \n", "SHA256:" + Digest},
                      // Every trailing "=" goes, not only the one padding character.
                      FingerprintCase{Digest + "===", "SHA256:" + Digest},
                      // Only a leading prefix is taken off, and only once.
                      FingerprintCase{"SHA256:SHA256:" + Digest, "SHA256:SHA256:" + Digest},
                      FingerprintCase{"MD5:" + Digest, "SHA256:MD5:" + Digest},
                      // Nothing is checked here: short and odd texts keep their characters.
                      FingerprintCase{"abc", "SHA256:abc"},
                      FingerprintCase{"SHA256", "SHA256:SHA256"},
                      FingerprintCase{"SHA256:", "SHA256:"},
                      FingerprintCase{"sha256:", "SHA256:"},
                      FingerprintCase{"", "SHA256:"},
                      FingerprintCase{"  ", "SHA256:"},
                      FingerprintCase{"==", "SHA256:"},
                      FingerprintCase{"ab=c=", "SHA256:ab=c"}));

struct ShapeCase {
    std::string Text;
    bool Matches;
};

// Test names show the text read.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.Text); }

class SftpSessionFingerprintShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SftpSessionFingerprintShape, AcceptsOnlyFingerprintsAsWritten) {
    EXPECT_EQ(SftpSession::FingerprintShape().IsMatch(GetParam().Text), GetParam().Matches) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SftpSessionFingerprintShape,
    ::testing::Values(ShapeCase{Digest, true}, ShapeCase{Digest + "=", true}, ShapeCase{"SHA256:" + Digest, true},
                      ShapeCase{"sha256:" + Digest, true}, ShapeCase{"ShA256:" + Digest + "=", true},
                      ShapeCase{std::string(43, 'A'), true}, ShapeCase{std::string(43, '+'), true},
                      ShapeCase{std::string(43, '/'), true},
                      // The end of text also matches before one final line feed.
                      ShapeCase{Digest + "\n", true}, ShapeCase{Digest + "=\n", true},
                      ShapeCase{Digest + "\n\n", false}, ShapeCase{Digest + "\r\n", false},
                      ShapeCase{Digest.substr(1), false}, ShapeCase{Digest + "A", false},
                      ShapeCase{Digest + "==", false}, ShapeCase{"SHA256:" + Digest.substr(1), false},
                      ShapeCase{"SHA256:" + Digest + "A", false}, ShapeCase{"SHA256" + Digest, false},
                      ShapeCase{"SHA256: " + Digest, false}, ShapeCase{"MD5:" + Digest, false},
                      ShapeCase{" " + Digest, false}, ShapeCase{Digest + " ", false},
                      ShapeCase{std::string(42, 'A') + "-", false}, ShapeCase{std::string(42, 'A') + "_", false},
                      ShapeCase{std::string(42, 'A') + "\xC3\xA9", false}, ShapeCase{"", false},
                      ShapeCase{"SHA256:", false}));

TEST(SftpSessionFingerprintShape, AcceptsTheNormalFormOfWhatItAccepts) {
    for (const std::string& written : {Digest, "sha256:" + Digest + "="}) {
        ASSERT_TRUE(SftpSession::FingerprintShape().IsMatch(written));
        EXPECT_TRUE(SftpSession::FingerprintShape().IsMatch(SftpSession::Fingerprint(written)));
    }
}

}  // namespace
}  // namespace wrenhold::ondrel::test
