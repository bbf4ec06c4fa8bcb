#include "common/Commands/AsyncCommand.h"

#include "core/runtime/CancelToken.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/Gate.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::desktop {
namespace {

using testing::Gate;
using testing::ProcessEventsUntil;

std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    }
}

class AsyncCommandTest : public ::testing::Test {
protected:
    // Opens the gate and lets the waiting action go through it.
    void Release() {
        const int passed = gate.Passed();
        gate.Open();
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate.Passed() > passed; }));
    }

    // A command whose action waits at the gate, counting its runs and the failures handed over.
    std::unique_ptr<AsyncCommand> MakeCommand(const char* failure = nullptr, AsyncCommand::Condition condition = {}) {
        return std::make_unique<AsyncCommand>(
            [this, failure] {
                ++runs;
                return gate.PassAsync(failure);
            },
            [this](const std::exception_ptr& caught) { failures.push_back(MessageOf(caught)); }, std::move(condition));
    }

    Gate gate;
    int runs = 0;
    std::vector<std::string> failures;
};

TEST_F(AsyncCommandTest, RunsTheActionAndIsDisabledWhileItRuns) {
    auto command = MakeCommand();
    QSignalSpy changed(command.get(), &AsyncCommand::changed);
    ASSERT_TRUE(command->canExecute());

    command->execute();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(command->isRunning());
    EXPECT_FALSE(command->canExecute());
    EXPECT_EQ(changed.count(), 1);

    command->execute();  // a second click while the first run lasts
    EXPECT_EQ(runs, 1);

    Release();
    EXPECT_FALSE(command->isRunning());
    EXPECT_TRUE(command->canExecute());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(failures.empty());

    command->execute();
    EXPECT_EQ(runs, 2);
    Release();
}

TEST_F(AsyncCommandTest, AnAwaitedRunEndsWithTheRunAndNotAtOnceWhenTheCommandCannotRun) {
    bool allowed = true;
    auto command = MakeCommand("The disk is full.", [&allowed] { return allowed; });

    bool ended = false;
    const auto awaitRun = [&ended](AsyncCommand& awaited) -> QCoro::Task<> {
        co_await awaited.ExecuteAsync();
        ended = true;
    };
    static_cast<void>(awaitRun(*command));
    EXPECT_TRUE(command->isRunning());
    EXPECT_FALSE(ended);
    Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
    EXPECT_FALSE(command->isRunning());
    EXPECT_EQ(failures, std::vector<std::string>{"The disk is full."});

    allowed = false;
    ended = false;
    static_cast<void>(awaitRun(*command));
    EXPECT_TRUE(ended);
    EXPECT_EQ(runs, 1);
}

TEST_F(AsyncCommandTest, AnAwaitedRunEndsWhenTheCommandGoesWhileItsActionWaits) {
    auto command = MakeCommand();
    bool ended = false;
    const auto awaitRun = [&ended](AsyncCommand& awaited) -> QCoro::Task<> {
        co_await awaited.ExecuteAsync();
        ended = true;
    };
    static_cast<void>(awaitRun(*command));
    ASSERT_TRUE(command->isRunning());

    // Its view model goes while the action waits: the action is never resumed for the command.
    command.reset();
    EXPECT_FALSE(ended) << "the wait went on inside the command's destructor";
    EXPECT_TRUE(ProcessEventsUntil([&] { return ended; }));

    Release();
    EXPECT_TRUE(failures.empty());
}

TEST_F(AsyncCommandTest, HandsTheFormsParameterToAnActionThatTakesOne) {
    std::vector<QVariant> given;
    AsyncCommand command(
        AsyncCommand::ParameterAction([&given](QVariant parameter) -> QCoro::Task<> {
            given.push_back(std::move(parameter));
            co_return;
        }),
        [this](const std::exception_ptr& caught) { failures.push_back(MessageOf(caught)); });

    command.execute(QStringLiteral("curl -fsS https://example.test/heartbeat/abc"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !command.isRunning(); }));
    command.execute();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !command.isRunning(); }));

    ASSERT_EQ(given.size(), 2U);
    EXPECT_EQ(given[0].toString(), QStringLiteral("curl -fsS https://example.test/heartbeat/abc"));
    EXPECT_FALSE(given[1].isValid());
    EXPECT_TRUE(failures.empty());
}

TEST_F(AsyncCommandTest, FollowsItsCondition) {
    bool allowed = false;
    auto command = MakeCommand(nullptr, [&allowed] { return allowed; });
    QSignalSpy changed(command.get(), &AsyncCommand::changed);

    EXPECT_FALSE(command->canExecute());
    command->execute();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(command->isRunning());

    allowed = true;
    command->notifyCanExecuteChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(command->canExecute());
    command->execute();
    EXPECT_EQ(runs, 1);
    Release();
}

TEST_F(AsyncCommandTest, HandsAFailureToTheHandlerAndCanRunAgain) {
    auto command = MakeCommand("The store could not be read.");
    command->execute();
    Release();

    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0], "The store could not be read.");
    EXPECT_FALSE(command->isRunning());
    EXPECT_TRUE(command->canExecute());
}

TEST_F(AsyncCommandTest, AFailureThrownBeforeTheFirstAwaitIsHandledToo) {
    AsyncCommand command([]() -> QCoro::Task<> { throw std::runtime_error("Nothing to check."); },
                         [this](const std::exception_ptr& caught) { failures.push_back(MessageOf(caught)); });
    command.execute();

    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0], "Nothing to check.");
    EXPECT_FALSE(command.isRunning());
}

TEST_F(AsyncCommandTest, AHandlerThatFailsDoesNotLetTheFailureOut) {
    AsyncCommand command([this] { return gate.PassAsync("first"); },
                         [](const std::exception_ptr&) { throw std::runtime_error("second"); });
    command.execute();
    Release();
    EXPECT_FALSE(command.isRunning());
}

TEST_F(AsyncCommandTest, ACommandDestroyedWhileRunningIsLeftAlone) {
    for (const char* failure : {static_cast<const char*>(nullptr), "late failure"}) {
        auto command = MakeCommand(failure);
        command->execute();
        command.reset();
        Release();
        EXPECT_TRUE(failures.empty()) << "the failure of a gone command reached its handler";
    }
}

TEST_F(AsyncCommandTest, ItsCancelCommandCancelsTheRunningRunOnce) {
    std::vector<core::CancelToken> tokens;
    AsyncCommand command(
        [this, &tokens](core::CancelToken token) {
            tokens.push_back(std::move(token));
            return gate.PassAsync();
        },
        [this](const std::exception_ptr& caught) { failures.push_back(MessageOf(caught)); });
    AsyncCommand* cancel = command.CancelCommand();
    ASSERT_EQ(command.CancelCommand(), cancel) << "the cancel command is made once";
    QSignalSpy cancelChanged(cancel, &AsyncCommand::changed);
    EXPECT_FALSE(cancel->canExecute()) << "nothing runs that could be cancelled";

    command.execute();
    ASSERT_EQ(tokens.size(), 1U);
    EXPECT_TRUE(cancel->canExecute());
    EXPECT_GE(cancelChanged.count(), 1);

    cancel->execute();
    EXPECT_TRUE(tokens[0].IsCancellationRequested());
    EXPECT_FALSE(cancel->canExecute()) << "a run can be cancelled once";
    EXPECT_TRUE(command.isRunning()) << "the run goes on until its action ends";

    Release();
    EXPECT_FALSE(command.isRunning());
    EXPECT_FALSE(cancel->canExecute());
    EXPECT_TRUE(failures.empty());

    command.execute();
    ASSERT_EQ(tokens.size(), 2U);
    EXPECT_FALSE(tokens[1].IsCancellationRequested()) << "a new run has a token of its own";
    EXPECT_TRUE(cancel->canExecute());
    Release();
}

TEST_F(AsyncCommandTest, CancelDoesNothingBetweenRuns) {
    auto command = MakeCommand();
    QSignalSpy cancelChanged(command->CancelCommand(), &AsyncCommand::changed);
    command->Cancel();
    command->CancelCommand()->execute();
    EXPECT_FALSE(command->CanCancel());
    EXPECT_EQ(cancelChanged.count(), 0);
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace wrenhold::desktop
