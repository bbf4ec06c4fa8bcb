#include "common/Async/DetachedTask.h"

#include "core/diagnostics/LogTesting.h"
#include "core/io/FileIo.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/Gate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace wrenhold::desktop {
namespace {

using core::diagnostics::testing::LogOnTest;
using testing::Gate;
using testing::ProcessEventsUntil;

class DetachedTaskTest : public LogOnTest {
protected:
    std::string LogText() const { return core::ReadFileBytes(log_); }

    Gate gate;
};

TEST_F(DetachedTaskTest, AFailureNoOneAwaitedIsLogged) {
    RunDetached(gate.PassAsync("The overview could not be read."), "Refreshing the overview");
    EXPECT_EQ(LogText().find("Refreshing the overview"), std::string::npos) << "logged before the task ended";

    gate.Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return gate.Passed() == 1; }));
    const std::string text = LogText();
    EXPECT_NE(text.find("Refreshing the overview failed: "), std::string::npos) << text;
    EXPECT_NE(text.find("The overview could not be read."), std::string::npos) << text;
}

TEST_F(DetachedTaskTest, ATaskThatSucceedsLeavesNoTrace) {
    RunDetached(gate.PassAsync(), "Refreshing the overview");
    gate.Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return gate.Passed() == 1; }));
    EXPECT_EQ(LogText().find("Refreshing the overview"), std::string::npos);
}

TEST_F(DetachedTaskTest, AFailureBeforeTheFirstAwaitIsLoggedToo) {
    auto failsAtOnce = []() -> QCoro::Task<> {
        throw std::runtime_error("No project is open.");
        co_return;
    };
    RunDetached(failsAtOnce(), "Opening the project");
    const std::string text = LogText();
    EXPECT_NE(text.find("Opening the project failed: "), std::string::npos) << text;
    EXPECT_NE(text.find("No project is open."), std::string::npos) << text;
}

}  // namespace
}  // namespace wrenhold::desktop
