#pragma once

#include "core/runtime/Runtime.h"
#include "engine/project/OndrelException.h"
#include "engine/store/OndrelStore.h"
#include "sql/SqlException.h"
#include "support/ScriptedSqlService.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel::testing {

using monitor::testing::ScriptedSqlService;
using monitor::testing::SqlCall;

inline const sql::SqlTarget ShopTarget{.Server = "sql.example.test",
                                       .Database = "Shop",
                                       .SignIn = sql::SqlSignIn::Windows,
                                       .TrustServerCertificate = false,
                                       .UserName = std::nullopt};

// SQL Server's error with its number, as the connection layer throws it.
inline std::exception_ptr SqlError(int number, const std::string& message = "SQL Server said no.") {
    return std::make_exception_ptr(sql::SqlException(message, "42000", number));
}

// What a failed store call threw, when it was an OndrelException; a test failure otherwise.
inline std::optional<OndrelException> OndrelFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const OndrelException& failure) {
        return failure;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "Expected an OndrelException, got: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "Expected an OndrelException, but the call succeeded.";
    return std::nullopt;
}

// SQL Server's error number of the exception's inner error; 0 when it has none, -1 when the inner
// error is no SqlException.
inline int InnerNumber(const OndrelException& failure) {
    if (!failure.Inner()) return 0;
    try {
        std::rethrow_exception(failure.Inner());
    } catch (const sql::SqlException& inner) {
        return inner.Number();
    } catch (...) {
        return -1;
    }
}

// Rows of the given columns for ScriptedSqlService::Answer.
inline sql::SqlReader Rows(std::vector<std::string> columns, std::vector<std::vector<sql::SqlReader::Cell>> rows) {
    return {std::move(columns), std::move(rows)};
}

// A store of the Shop database over a scripted SQL service, with a runtime to run it.
class OndrelStoreFixture : public ::testing::Test {
protected:
    template <typename T>
    T Run(boost::asio::awaitable<T> call) {
        return runtime_.RunSync(std::move(call));
    }

    core::Runtime runtime_;
    ScriptedSqlService sql_;
    OndrelStore store_{sql_, ShopTarget};
};

}  // namespace wrenhold::ondrel::testing
