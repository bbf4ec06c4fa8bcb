#pragma once

#include "core/runtime/Runtime.h"
#include "monitor/MonitorException.h"
#include "monitor/store/MonitorStore.h"
#include "support/ScriptedSqlService.h"
#include "support/StoreFailures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace wrenhold::monitor::testing {

// What a failed store call threw, when it was a MonitorException; a test failure otherwise.
inline std::optional<MonitorException> MonitorFailure(const std::function<void()>& call) {
    return FailureOf<MonitorException>(call, "a MonitorException");
}

// A scripted SQL service and a runtime to run a store over it.
class StoreFixture : public ::testing::Test {
protected:
    core::Runtime runtime_;
    ScriptedSqlService sql_;
};

}  // namespace wrenhold::monitor::testing
