#include "core/process/ProcessRunner.h"

#include "core/io/FileIo.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "support/ProcessGroups.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::core::process {
namespace {

using namespace std::chrono_literals;

TEST(ProcessRunnerTest, ArgumentsArriveUnchangedWithoutAShell) {
    const wrenhold::testing::TempFolder folder;
    const std::string marker = (folder.Path() / "ran").string();
    const std::vector<std::string> arguments = {
        "-c", R"(printf '[%s]\n' "$@")", "sh", "two words", R"("double" 'single')", "$(touch " + marker + ")", "*", ""};
    const ProcessResult result = ProcessRunner().Run("/bin/sh", arguments);
    EXPECT_EQ(result, (ProcessResult{0, "[two words]\n[\"double\" 'single']\n[$(touch " + marker + ")]\n[*]\n[]\n", ""}));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ProcessRunnerTest, CollectsExitCodeAndBothStreamsAsLines) {
    const struct {
        const char* Script;
        ProcessResult Expected;
    } cases[] = {
        {"exit 3", {3, "", ""}},
        {"echo one; echo two", {0, "one\ntwo\n", ""}},
        {"echo out; echo err >&2; exit 4", {4, "out\n", "err\n"}},
        {R"(printf 'no end'; printf 'a\r\nb\rc' >&2)", {0, "no end\n", "a\nb\nc\n"}},
        {"kill -TERM $$", {128 + 15, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        EXPECT_EQ(ProcessRunner().Run("/bin/sh", {"-c", c.Script}), c.Expected);
    }
}

TEST(ProcessRunnerTest, StandardInputIsClosedUnlessInputIsGiven) {
    // cat would wait for ever on an open standard input; closed, it ends at once with nothing read.
    EXPECT_EQ(ProcessRunner(5s).Run("cat", {}), (ProcessResult{0, "", ""}));
    EXPECT_EQ(ProcessRunner(5s).Run("cat", {}, "first\nsecond"), (ProcessResult{0, "first\nsecond\n", ""}));
}

TEST(ProcessRunnerTest, AToolThatIgnoresALargeInputIsNoFailure) {
    const ProcessResult result = ProcessRunner(5s).Run("/bin/sh", {"-c", "echo done"}, std::string(8 << 20, 'x'));
    EXPECT_EQ(result, (ProcessResult{0, "done\n", ""}));
}

TEST(ProcessRunnerTest, AToolThatCannotStartGivesTheSystemsReason) {
    EXPECT_EQ(ProcessRunner().Run("/no/such/tool", {"x"}),
              (ProcessResult{-1, "", "Could not start /no/such/tool: No such file or directory"}));
}

TEST(ProcessRunnerTest, AToolPastItsLimitIsKilledWithEverythingItStarted) {
    ASSERT_TRUE(wrenhold::testing::ProcessGroupIsAlive(::getpgrp()));  // the check sees a living group
    const wrenhold::testing::TempFolder folder;
    const auto groupFile = folder.Path() / "group";
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult result = ProcessRunner(1s).Run(
        "/bin/sh", {"-c", R"(echo $$ > "$1"; sleep 60 & echo early; sleep 60)", "sh", groupFile.string()});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(result, (ProcessResult{-1, "", "/bin/sh did not finish in 1 second."}));
    const pid_t group = std::stoi(ReadFileBytes(groupFile));
    EXPECT_TRUE(wrenhold::testing::WaitUntilGroupGone(group));
}

TEST(ProcessRunnerTest, TheCallersTokenEndsTheToolPromptly) {
    CancelSource source;
    std::jthread canceller([&source] {
        std::this_thread::sleep_for(200ms);
        source.Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW((void)ProcessRunner().Run("sleep", {"60"}, std::nullopt, source.Token()), OperationCanceledException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace wrenhold::core::process
