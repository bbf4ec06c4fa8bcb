#pragma once

#include "core/UserException.h"
#include "sql/SqlException.h"
#include "sql/SqlTarget.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::monitor::testing {

// The target every scripted store test opens; the scripted service never connects to it.
inline const sql::SqlTarget ShopTarget{.Server = "sql.example.test",
                                       .Database = "Shop",
                                       .SignIn = sql::SqlSignIn::Windows,
                                       .TrustServerCertificate = false,
                                       .UserName = std::nullopt};

// SQL Server's error with its number, as the connection layer throws it.
inline std::exception_ptr SqlError(int number, const std::string& message = "SQL Server said no.") {
    return std::make_exception_ptr(sql::SqlException(message, "42000", number));
}

// What a failed store call threw, when it was a Failure (`named` in the test's report); a test
// failure otherwise.
template <typename Failure>
std::optional<Failure> FailureOf(const std::function<void()>& call, std::string_view named) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "Expected " << named << ", got: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "Expected " << named << ", but the call succeeded.";
    return std::nullopt;
}

// SQL Server's error number of the exception's inner error; 0 when it has none, -1 when the inner
// error is no SqlException.
inline int InnerNumber(const core::UserException& failure) {
    if (!failure.Inner()) return 0;
    try {
        std::rethrow_exception(failure.Inner());
    } catch (const sql::SqlException& inner) {
        return inner.Number();
    } catch (...) {
        return -1;
    }
}

}  // namespace wrenhold::monitor::testing
