#include "sql/AccessToken.h"
#include "sql/OdbcEnvironment.h"

#include <gtest/gtest.h>

namespace wrenhold::sql {
namespace {

TEST(AccessTokenTest, EncodesTheLengthInBytesThenUtf16LittleEndian) {
    EXPECT_EQ(EncodeAccessToken("eyJ"), (std::vector<std::uint8_t>{6, 0, 0, 0, 'e', 0, 'y', 0, 'J', 0}));
    EXPECT_EQ(EncodeAccessToken(""), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    const std::vector<std::uint8_t> encoded = EncodeAccessToken(std::string(40000, 'a'));
    ASSERT_EQ(encoded.size(), 80004U);
    EXPECT_EQ((std::vector<std::uint8_t>(encoded.begin(), encoded.begin() + 4)), (std::vector<std::uint8_t>{0x80, 0x38, 0x01, 0}));
}

TEST(AccessTokenTest, OnlyMicrosoftsDriversTakeATokenWhateverTheCase) {
    EXPECT_TRUE(IsMicrosoftOdbcDriver("ODBC Driver 18 for SQL Server"));
    EXPECT_TRUE(IsMicrosoftOdbcDriver("odbc driver 17 for sql server"));
    EXPECT_FALSE(IsMicrosoftOdbcDriver("FreeTDS"));
    EXPECT_FALSE(IsMicrosoftOdbcDriver("SQLite3Test"));
    EXPECT_FALSE(IsMicrosoftOdbcDriver(""));
}

}  // namespace
}  // namespace wrenhold::sql
