#pragma once

#include "core/runtime/Runtime.h"
#include "sql/SqlParameter.h"
#include "sql/SqlTarget.h"
#include "support/LiveSqlService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wrenhold::monitor::testing {

// Tests against a real SQL Server, named by an ODBC connection string in WRENHOLD_TEST_SQLSERVER;
// skipped, saying so, when it names none. Each test gets a database name of its own in target_ (the
// database itself is not made) and the database is dropped at the end. A derived SetUp calls this
// one first and returns when IsSkipped().
class LiveSqlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the statement in the database.
    void Execute(const std::string& database, std::string text, std::vector<sql::SqlParameter> parameters = {});
    // The first column of every row of the query in target_'s database, as text.
    std::vector<std::string> Values(std::string text);

    core::Runtime runtime_;
    std::optional<LiveSqlService> sql_;
    sql::SqlTarget target_{.Server = "WRENHOLD_TEST_SQLSERVER",
                           .Database = {},
                           .SignIn = sql::SqlSignIn::SqlLogin,
                           .TrustServerCertificate = false,
                           .UserName = std::nullopt};
};

}  // namespace wrenhold::monitor::testing
