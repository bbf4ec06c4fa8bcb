#include "common/Async/UnobservedFailure.h"

#include "common/Async/DetachedTask.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/diagnostics/LogTesting.h"
#include "core/io/FileIo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

using core::diagnostics::testing::LogOnTest;

std::vector<std::string> taken;

void Take(std::string_view doing, const std::exception_ptr& failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        taken.push_back(std::string(doing) + ": " + error.what());
    }
}

class UnobservedFailureTest : public LogOnTest {
protected:
    void TearDown() override {
        HandleUnobservedFailuresWith(nullptr);
        taken.clear();
        LogOnTest::TearDown();
    }
};

TEST_F(UnobservedFailureTest, AnInstalledHandlerTakesTheFailuresInsteadOfTheLog) {
    HandleUnobservedFailuresWith(&Take);
    auto failsAtOnce = []() -> QCoro::Task<> {
        throw std::runtime_error("No project is open.");
        co_return;
    };
    RunDetached(failsAtOnce(), "Opening the project");
    EXPECT_EQ(taken, std::vector<std::string>{"Opening the project: No project is open."});
    EXPECT_EQ(core::ReadFileBytes(log_).find("No project is open."), std::string::npos);
}

TEST_F(UnobservedFailureTest, WithoutAHandlerTheFailureIsLogged) {
    ReportUnobservedFailure("Refreshing", std::make_exception_ptr(std::runtime_error("It broke.")));
    EXPECT_TRUE(taken.empty());
    EXPECT_NE(core::ReadFileBytes(log_).find("Refreshing failed: std::runtime_error: It broke."), std::string::npos);
}

}  // namespace
}  // namespace wrenhold::desktop
