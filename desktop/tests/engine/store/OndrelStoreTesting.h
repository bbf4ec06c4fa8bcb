#pragma once

#include "core/runtime/Runtime.h"
#include "engine/project/OndrelException.h"
#include "engine/store/OndrelStore.h"
#include "support/ScriptedSqlService.h"
#include "support/StoreFailures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel::testing {

using monitor::testing::InnerNumber;
using monitor::testing::ScriptedSqlService;
using monitor::testing::ShopTarget;
using monitor::testing::SqlCall;
using monitor::testing::SqlError;

// What a failed store call threw, when it was an OndrelException; a test failure otherwise.
inline std::optional<OndrelException> OndrelFailure(const std::function<void()>& call) {
    return monitor::testing::FailureOf<OndrelException>(call, "an OndrelException");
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
