#include "sql/SqlServerAddress.h"

#include "sql/SqlException.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace wrenhold::sql {
namespace {

TEST(SqlServerAddressTest, ReadsTheFormsSqlServersClientTakes) {
    const std::vector<std::pair<std::string, SqlServerAddress>> cases{
        {"db.example.com", {"db.example.com", std::nullopt, ""}},
        {"  db.example.com\t", {"db.example.com", std::nullopt, ""}},
        {"db.example.com,1444", {"db.example.com", 1444, ""}},
        {"TCP:db.example.com,1444", {"db.example.com", 1444, ""}},
        {"db\\SALES", {"db", std::nullopt, "SALES"}},
        {"tcp:db_2\\Sales$1", {"db_2", std::nullopt, "Sales$1"}},
        {"10.0.0.7,65535", {"10.0.0.7", 65535, ""}},
        {"[::1],1433", {"::1", 1433, ""}},
        {"fe80::1", {"fe80::1", std::nullopt, ""}},
    };
    for (const auto& [server, expected] : cases) {
        SCOPED_TRACE(server);
        EXPECT_EQ(ParseSqlServerAddress(server), expected);
    }
}

TEST(SqlServerAddressTest, RefusesWhatCouldStartAnotherSettingWithASentenceNamingTheServer) {
    for (const std::string server :
         {"", "  ", "tcp:", "db\nca file = /tmp/evil.pem", "db\rport = 1", "db x", "db;port=1", "db#", "db=1", "[db",
          "db\\", "db\\in stance", "db\\a;b", "db,0", "db,65536", "db,-1", "db,", "db, 1433", ",1433",
          "db\xC3\xA9.example"}) {
        SCOPED_TRACE(server);
        try {
            static_cast<void>(ParseSqlServerAddress(server));
            ADD_FAILURE() << "accepted";
        } catch (const SqlException& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("The SQL Server name \""), std::string::npos) << message;
            EXPECT_NE(message.find("db.example.com,1433"), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace wrenhold::sql
