#include "core/process/LiveProcess.h"

#include "core/process/ChildProcess.h"
#include "core/runtime/Runtime.h"
#include "support/ProcessGroups.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::core::process {
namespace {

using namespace std::chrono_literals;

// What a program run here handed on, collected from the runtime's threads.
struct Collected {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::string> Lines;
    // The line being written as last handed on; empty once it ended.
    std::string Writing;
    std::optional<int> ExitCode;

    LiveProcess::LineHandler OnLine() {
        return [this](std::string line, bool finished) {
            const std::lock_guard lock(Mutex);
            if (finished) {
                Lines.push_back(std::move(line));
                Writing.clear();
            } else {
                Writing = std::move(line);
            }
            Changed.notify_all();
        };
    }
    LiveProcess::ExitHandler OnExit() {
        return [this](int code) {
            const std::lock_guard lock(Mutex);
            ExitCode = code;
            Changed.notify_all();
        };
    }
    bool WaitForExit(std::chrono::seconds limit = 10s) {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, limit, [this] { return ExitCode.has_value(); });
    }
    bool WaitForLines(std::size_t count, std::chrono::seconds limit = 10s) {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, limit, [&] { return Lines.size() >= count; });
    }
    // Waits until the lines handed on so far are `lines` and the line being written is `writing`.
    bool WaitForOutput(const std::vector<std::string>& lines, const std::string& writing,
                       std::chrono::seconds limit = 10s) {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, limit, [&] { return Lines == lines && Writing == writing; });
    }
};

std::string Script(const testing::TempFolder& folder, const std::string& name, const std::string& body) {
    const auto path = folder.Path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

TEST(LiveProcessTest, HandsOnBothStreamsLineByLineAndThenTheExitCode) {
    Runtime runtime;
    const testing::TempFolder folder;
    const std::string tool =
        Script(folder, "tool", "echo one\necho two >&2\nprintf 'three\\r\\nfive\\rsix\\nfour'\nexit 3\n");
    Collected collected;
    const auto process = LiveProcess::Start(runtime, {tool}, collected.OnLine(), collected.OnExit());
    ASSERT_TRUE(collected.WaitForExit());
    // A line redrawn after a CR is what the terminal would show of it.
    EXPECT_EQ(collected.Lines, (std::vector<std::string>{"one", "two", "three", "six", "four"}));
    EXPECT_EQ(collected.ExitCode, 3);
}

// Progress redrawn with CR and never ended with a line end: what shows is the latest drawing, while
// it is drawn, and what is kept of it is bounded.
TEST(LiveProcessTest, ALineWithoutItsEndShowsAsFarAsItHasComeAndIsBounded) {
    Runtime runtime;
    const testing::TempFolder folder;
    const std::string progress = Script(folder, "progress",
                                        "i=1; while [ $i -le 2000 ]; do printf 'done %d%%\\r' $i; i=$((i+1)); done\n"
                                        "exec sleep 300\n");
    Collected redrawn;
    const auto drawing = LiveProcess::Start(runtime, {progress}, redrawn.OnLine(), redrawn.OnExit());
    EXPECT_TRUE(redrawn.WaitForOutput({}, "done 2000%"));

    // 10,000 characters without an end: two whole pieces and the rest, being written.
    const std::string endless = Script(folder, "endless", "head -c 10000 /dev/zero | tr '\\0' x\nexec sleep 300\n");
    Collected long_;
    const auto writing = LiveProcess::Start(runtime, {endless}, long_.OnLine(), long_.OnExit());
    EXPECT_TRUE(long_.WaitForOutput(std::vector<std::string>(2, std::string(LiveProcess::MaxLineUnits, 'x')),
                                    std::string(10000 - 2 * LiveProcess::MaxLineUnits, 'x')));

    // The handlers run until each program has ended, and the collections must outlive them.
    drawing->Stop();
    writing->Stop();
    EXPECT_TRUE(redrawn.WaitForExit());
    EXPECT_TRUE(long_.WaitForExit());
}

TEST(LiveProcessTest, EachArgumentArrivesAsGiven) {
    Runtime runtime;
    const testing::TempFolder folder;
    const std::string tool = Script(folder, "tool", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    Collected collected;
    const auto process =
        LiveProcess::Start(runtime, {tool, "a b", "it's; rm x", "$HOME", ""}, collected.OnLine(), collected.OnExit());
    ASSERT_TRUE(collected.WaitForExit());
    EXPECT_EQ(collected.Lines, (std::vector<std::string>{"[a b]", "[it's; rm x]", "[$HOME]", "[]"}));
}

TEST(LiveProcessTest, StopEndsEveryProcessOfTheGroup) {
    Runtime runtime;
    const testing::TempFolder folder;
    // A program that starts helpers of its own and never ends.
    const std::string tool = Script(folder, "tool", "sleep 300 &\nsleep 300 &\necho started\nwhile :; do sleep 1; done\n");
    Collected collected;
    const auto process = LiveProcess::Start(runtime, {tool}, collected.OnLine(), collected.OnExit());
    ASSERT_TRUE(collected.WaitForLines(1));
    const pid_t group = process->ProcessGroup();
    ASSERT_TRUE(testing::ProcessGroupIsAlive(group));
    process->Stop();
    ASSERT_TRUE(collected.WaitForExit());
    EXPECT_EQ(collected.ExitCode, 128 + SIGKILL);
    EXPECT_TRUE(testing::WaitUntilGroupGone(group));
}

TEST(LiveProcessTest, StoppingAProgramThatHasEndedDoesNothing) {
    Runtime runtime;
    const testing::TempFolder folder;
    Collected collected;
    const auto process =
        LiveProcess::Start(runtime, {Script(folder, "tool", "exit 0\n")}, collected.OnLine(), collected.OnExit());
    ASSERT_TRUE(collected.WaitForExit());
    process->Stop();
    EXPECT_EQ(collected.ExitCode, 0);
}

// The program dies with the thread that started it, as it dies with this program.
TEST(LiveProcessTest, TheProgramDiesWithTheThreadThatStartedIt) {
    Runtime runtime;
    const testing::TempFolder folder;
    const std::string tool = Script(folder, "tool", "echo started\nexec sleep 300\n");
    Collected collected;
    std::unique_ptr<LiveProcess> process;
    std::thread([&] { process = LiveProcess::Start(runtime, {tool}, collected.OnLine(), collected.OnExit()); }).join();
    ASSERT_TRUE(collected.WaitForExit());
    EXPECT_EQ(collected.ExitCode, 128 + SIGKILL);
}

TEST(LiveProcessTest, AProgramThatCannotRunFailsToStart) {
    Runtime runtime;
    const testing::TempFolder folder;
    const auto notRunnable = folder.Path() / "plain";
    std::ofstream(notRunnable) << "text";
    for (const std::string& program : {(folder.Path() / "missing").string(), notRunnable.string()}) {
        try {
            static_cast<void>(LiveProcess::Start(runtime, {program}, {}, {}));
            ADD_FAILURE() << program << " started";
        } catch (const ProcessStartException& failure) {
            EXPECT_TRUE(failure.code() == std::errc::no_such_file_or_directory ||
                        failure.code() == std::errc::permission_denied)
                << failure.what();
        }
    }
    EXPECT_THROW(static_cast<void>(LiveProcess::Start(runtime, {"sh"}, {}, {})), std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::core::process
