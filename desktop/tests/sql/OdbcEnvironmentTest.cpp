#include "sql/OdbcEnvironment.h"

#include "sql/SqliteOdbc.h"

#include <gtest/gtest.h>

namespace wrenhold::sql {
namespace {

using testing::ScopedEnvironment;
using testing::OdbcTestDrivers;

TEST(OdbcEnvironmentTest, TheSettingNamesTheDriver) {
    OdbcTestDrivers::Instance().WriteDrivers();
    const ScopedEnvironment setting(OdbcDriverVariable, "  My Driver  ");
    EXPECT_EQ(ChooseOdbcDriver(), "My Driver");
}

TEST(OdbcEnvironmentTest, WithoutSettingMicrosoftsDriverWhenRegisteredElseFreeTds) {
    const ScopedEnvironment blank(OdbcDriverVariable, " ");
    OdbcTestDrivers& drivers = OdbcTestDrivers::Instance();
    drivers.WriteDrivers("[FreeTDS]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n");
    EXPECT_EQ(ChooseOdbcDriver(), FreeTdsOdbcDriver);
    drivers.WriteDrivers(std::string("[") + MicrosoftOdbcDriver + "]\nDriver=/nonexistent/libmsodbcsql.so\n");
    EXPECT_EQ(ChooseOdbcDriver(), MicrosoftOdbcDriver);
    drivers.WriteDrivers();
    EXPECT_EQ(ChooseOdbcDriver(), FreeTdsOdbcDriver);
}

TEST(OdbcEnvironmentTest, TheCaFileSettingIsTrimmedAndBlankMeansTheSystemStore) {
    {
        const ScopedEnvironment unset(SqlCaFileVariable, std::nullopt);
        EXPECT_EQ(ChooseSqlCaFile(), std::nullopt);
    }
    {
        const ScopedEnvironment blank(SqlCaFileVariable, " \t");
        EXPECT_EQ(ChooseSqlCaFile(), std::nullopt);
    }
    const ScopedEnvironment set(SqlCaFileVariable, " /etc/wrenhold/sql-ca.pem ");
    EXPECT_EQ(ChooseSqlCaFile(), std::filesystem::path("/etc/wrenhold/sql-ca.pem"));
}

}  // namespace
}  // namespace wrenhold::sql
