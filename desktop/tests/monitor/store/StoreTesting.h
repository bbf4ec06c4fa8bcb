#pragma once

#include "core/runtime/Runtime.h"
#include "monitor/MonitorException.h"
#include "monitor/store/MonitorStore.h"
#include "support/ScriptedSqlService.h"
#include "sql/SqlException.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace wrenhold::monitor::testing {

inline const sql::SqlTarget ShopTarget{.Server = "sql.example.test",
                                       .Database = "Shop",
                                       .SignIn = sql::SqlSignIn::Windows,
                                       .TrustServerCertificate = false,
                                       .UserName = std::nullopt};

// SQL Server's error with its number, as the connection layer throws it.
inline std::exception_ptr SqlError(int number, const std::string& message = "SQL Server said no.") {
    return std::make_exception_ptr(sql::SqlException(message, "42000", number));
}

// What a failed store call threw, when it was a MonitorException; a test failure otherwise.
inline std::optional<MonitorException> MonitorFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const MonitorException& failure) {
        return failure;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "Expected a MonitorException, got: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "Expected a MonitorException, but the call succeeded.";
    return std::nullopt;
}

// SQL Server's error number of the exception's inner error; 0 when it has none, -1 when the inner
// error is no SqlException.
inline int InnerNumber(const MonitorException& failure) {
    if (!failure.Inner()) return 0;
    try {
        std::rethrow_exception(failure.Inner());
    } catch (const sql::SqlException& inner) {
        return inner.Number();
    } catch (...) {
        return -1;
    }
}

// A scripted SQL service and a runtime to run a store over it.
class StoreFixture : public ::testing::Test {
protected:
    core::Runtime runtime_;
    ScriptedSqlService sql_;
};

}  // namespace wrenhold::monitor::testing
