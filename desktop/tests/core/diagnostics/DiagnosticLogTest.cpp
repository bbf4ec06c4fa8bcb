#include "core/diagnostics/DiagnosticLog.h"

#include "core/UserException.h"
#include "core/diagnostics/LogTesting.h"
#include "core/diagnostics/ProgramInfo.h"
#include "core/text/Regex.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::core::diagnostics {
namespace {

namespace fs = std::filesystem;
using testing::FileLines;
using testing::FileNames;
using testing::FixedClock;
using testing::FixedTime;
using testing::LogTest;

const std::string Pid = std::to_string(::getpid());

fs::perms PermissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

void Touch(const fs::path& path, fs::file_time_type written) {
    std::ofstream(path) << "old";
    fs::last_write_time(path, written);
}

using DiagnosticLogTest = LogTest;

TEST_F(DiagnosticLogTest, TurnOnNamesTheFileByProgramLocalTimeAndProcessAndWritesTheHeader) {
    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);
    EXPECT_TRUE(DiagnosticLog::IsOn());
    EXPECT_EQ(*path, folder_.Path() / ("core_tests-20240305-193709-045-" + Pid + ".log"));

    const auto lines = FileLines(*path);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_TRUE(text::Regex(R"(^Wrenhold diagnostics log for core_tests \d+\.\d+\.\d+$)").IsMatch(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], "Started 2024-03-05 19:37:09 +05:30, process " + Pid);
    EXPECT_TRUE(text::Regex(R"(^System: .+ \(.+\), .+$)").IsMatch(lines[2])) << lines[2];
    EXPECT_EQ(lines[3], "Passwords, connection strings, tokens and row values are never written here. Times are UTC.");
    EXPECT_EQ(DiagnosticLog::Header(), lines);
}

TEST_F(DiagnosticLogTest, HeaderShowsAWesternOffsetWithItsSign) {
    DiagnosticLog::UseClock(FixedClock(FixedTime(), "America/St_Johns"));
    EXPECT_EQ(DiagnosticLog::Header()[1], "Started 2024-03-05 10:37:09 -03:30, process " + Pid);
}

TEST_F(DiagnosticLogTest, TurningOnTwiceKeepsTheFirstFileAndOneHeader) {
    const auto first = DiagnosticLog::TurnOn(folder_.Path());
    DiagnosticLog::UseClock(FixedClock(FixedTime() + std::chrono::seconds(3)));
    const auto second = DiagnosticLog::TurnOn(folder_.Path() / "elsewhere");
    ASSERT_TRUE(first);
    EXPECT_EQ(second, first);
    EXPECT_EQ(FileLines(*first).size(), 4U);
    EXPECT_FALSE(fs::exists(folder_.Path() / "elsewhere"));
}

TEST_F(DiagnosticLogTest, EntriesCarryUtcTimeAndAreaAndKeepTheirLines) {
    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);
    DiagnosticLog::Write("Azure", "GET management.azure.com/subscriptions 200 in 41 ms");
    DiagnosticLog::Write("Task", "first line\nsecond line");

    const auto lines = FileLines(*path);
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[4], "2024-03-05 14:07:09.045Z [Azure] GET management.azure.com/subscriptions 200 in 41 ms");
    EXPECT_EQ(lines[5], "2024-03-05 14:07:09.045Z [Task] first line");
    EXPECT_EQ(lines[6], "second line");
}

TEST_F(DiagnosticLogTest, TurnOffWritesItsLineAndLaterWritesGoNowhere) {
    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);
    DiagnosticLog::TurnOff();
    EXPECT_FALSE(DiagnosticLog::IsOn());
    DiagnosticLog::Write("Task", "after");

    const auto lines = FileLines(*path);
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[4], "2024-03-05 14:07:09.045Z [Log] Diagnostics turned off.");
}

TEST_F(DiagnosticLogTest, OpenPathNamesTheOpenFileUntilTheLogTurnsOff) {
    EXPECT_EQ(DiagnosticLog::OpenPath(), std::nullopt);
    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);
    EXPECT_EQ(DiagnosticLog::OpenPath(), path);
    DiagnosticLog::TurnOff();
    EXPECT_EQ(DiagnosticLog::OpenPath(), std::nullopt);
}

TEST_F(DiagnosticLogTest, WritingWhileOffCreatesNothing) {
    DiagnosticLog::Write("Task", "nobody reads this");
    DiagnosticLog::Error("Task", "Nothing", std::runtime_error("x"));
    EXPECT_TRUE(FileNames(folder_.Path()).empty());
}

TEST_F(DiagnosticLogTest, EveryTurnOnAfterOffStartsANewFile) {
    const auto first = DiagnosticLog::TurnOn(folder_.Path());
    DiagnosticLog::TurnOff();
    DiagnosticLog::UseClock(FixedClock(FixedTime() + std::chrono::milliseconds(1)));
    const auto second = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(second->filename(), "core_tests-20240305-193709-046-" + Pid + ".log");
    EXPECT_EQ(FileLines(*second).size(), 4U);
}

TEST_F(DiagnosticLogTest, AFolderThatCannotBeMadeLeavesTheLogOff) {
    std::ofstream(folder_.Path() / "blocker") << "a file, not a folder";
    EXPECT_EQ(DiagnosticLog::TurnOn(folder_.Path() / "blocker" / "logs"), std::nullopt);
    EXPECT_FALSE(DiagnosticLog::IsOn());
}

TEST_F(DiagnosticLogTest, NewFoldersAndFilesAreTheUsersOnly) {
    const fs::path logs = folder_.Path() / "Wrenhold" / "logs";
    const auto path = DiagnosticLog::TurnOn(logs);
    ASSERT_TRUE(path);
    const auto crash = DiagnosticLog::SaveCrash("report", folder_.Path() / "crashes");
    ASSERT_TRUE(crash);
    EXPECT_EQ(PermissionsOf(folder_.Path() / "Wrenhold"), fs::perms::owner_all);
    EXPECT_EQ(PermissionsOf(logs), fs::perms::owner_all);
    EXPECT_EQ(PermissionsOf(*path), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PermissionsOf(*crash), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DiagnosticLogTest, TurnOnKeepsTheNineNewestOlderLogsOfTheProgramOnly) {
    const auto now = fs::file_time_type::clock::now();
    std::vector<std::string> own;
    for (int i = 0; i < 12; ++i) {
        own.push_back("core_tests-2024010" + std::to_string(i % 10) + "-" + std::to_string(i) + ".log");
        Touch(folder_.Path() / own.back(), now - std::chrono::minutes(i + 1));  // own[0] is the newest
    }
    const std::vector<std::string> others = {"crash-core_tests-20240101-000000-000-1-1.log",
                                             "core_tests_other-20240101.log", "other-20240101.log", "core_tests-notes.txt"};
    for (const auto& name : others) Touch(folder_.Path() / name, now - std::chrono::hours(48));

    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);

    std::vector<std::string> expected(own.begin(), own.begin() + 9);
    expected.insert(expected.end(), others.begin(), others.end());
    expected.push_back(path->filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(folder_.Path()), expected);
}

struct PruneCase {
    const char* Name;
    int Keep;
    std::vector<std::string> Remaining;
};

// Test names show the case's name.
void PrintTo(const PruneCase& c, std::ostream* out) { *out << c.Name; }

class PruneTest : public ::testing::TestWithParam<PruneCase> {};

TEST_P(PruneTest, KeepsTheNewestAndOfEqualTimesTheLaterName) {
    const wrenhold::testing::TempFolder folder;
    const auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    Touch(folder.Path() / "p-a.log", time);
    Touch(folder.Path() / "p-b.log", time);
    Touch(folder.Path() / "p-old.log", time - std::chrono::minutes(5));
    Touch(folder.Path() / "p-c.log.bak", time - std::chrono::hours(5));
    Touch(folder.Path() / "q-d.log", time - std::chrono::hours(5));
    fs::create_directory(folder.Path() / "p-dir.log");

    DiagnosticLog::Prune(folder.Path(), "p-", GetParam().Keep);

    std::vector<std::string> expected = GetParam().Remaining;
    expected.insert(expected.end(), {"p-c.log.bak", "p-dir.log", "q-d.log"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(folder.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PruneTest,
                         ::testing::Values(PruneCase{"KeepOne", 1, {"p-b.log"}},
                                           PruneCase{"KeepTwo", 2, {"p-a.log", "p-b.log"}},
                                           PruneCase{"KeepMore", 5, {"p-a.log", "p-b.log", "p-old.log"}},
                                           PruneCase{"KeepNone", 0, {}}, PruneCase{"NegativeKeepsNone", -3, {}}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(DiagnosticLogPruneTest, AMissingFolderIsLeftAlone) {
    const wrenhold::testing::TempFolder folder;
    DiagnosticLog::Prune(folder.Path() / "missing", "p-", 0);
    EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

struct AskedCase {
    const char* Name;
    std::optional<std::string_view> Value;
    bool Expected;
};

// Test names show the case's name.
void PrintTo(const AskedCase& c, std::ostream* out) { *out << c.Name; }

class IsAskedForTest : public ::testing::TestWithParam<AskedCase> {};

TEST_P(IsAskedForTest, AcceptsOnlyTheFourWords) {
    EXPECT_EQ(DiagnosticLog::IsAskedFor(GetParam().Value), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsAskedForTest,
    ::testing::Values(AskedCase{"One", "1", true}, AskedCase{"True", "TRUE", true},
                      AskedCase{"YesInCapitalsWithSpaces", "  YES \t", true}, AskedCase{"OnCapitalised", "On", true},
                      AskedCase{"Two", "2", false}, AskedCase{"Enabled", "enabled", false},
                      AskedCase{"YesAndMore", "yes please", false}, AskedCase{"Empty", "", false},
                      AskedCase{"Blank", "   ", false}, AskedCase{"Absent", std::nullopt, false}),
    [](const auto& p) { return std::string(p.param.Name); });

struct NameCase {
    const char* Name;
    std::string_view Program;
    std::string_view Expected;
};

// Test names show the case's name.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Name; }

class AppNameOfTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(AppNameOfTest, KeepsLettersDigitsAndDots) {
    EXPECT_EQ(AppNameOf(GetParam().Program), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppNameOfTest,
    ::testing::Values(NameCase{"Plain", "WrenholdOndrel", "WrenholdOndrel"},
                      NameCase{"SpaceAndHyphen", "Wrenhold Ondrel-2", "Wrenhold_Ondrel_2"},
                      NameCase{"DotsStay", "Wrenhold.Ondrel", "Wrenhold.Ondrel"},
                      NameCase{"SlashAndColon", "a/b:c", "a_b_c"},
                      NameCase{"LettersOfEveryKind", "Ünï名\u01C5\u02B0", "Ünï名\u01C5\u02B0"},
                      NameCase{"DecimalDigitsOfOtherScripts", "v\u0663", "v\u0663"},
                      NameCase{"OtherNumbersAreReplaced", "x\u00B2", "x_"},
                      NameCase{"MalformedByte", "a\xFF" "b", "a_b"}, NameCase{"Empty", "", "wrenhold"}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(DiagnosticLogNameTest, AppNameIsTheExecutablesName) {
    EXPECT_EQ(DiagnosticLog::AppName(), "core_tests");
}

TEST(DiagnosticLogDescribeTest, NamesTheTypeAndMessage) {
    EXPECT_EQ(DiagnosticLog::Describe(std::runtime_error("The server said no.")),
              "std::runtime_error: The server said no.");
    EXPECT_EQ(DiagnosticLog::Describe(std::invalid_argument("bad")), "std::invalid_argument: bad");
}

TEST(DiagnosticLogDescribeTest, FollowsInnerFailuresOutermostFirstAndScrubs) {
    const auto root = std::make_exception_ptr(std::runtime_error("Login failed; Password=hunter2"));
    const auto middle = std::make_exception_ptr(UserException("Could not open the store.", root));
    const UserException outer("Could not check the project.", middle);
    EXPECT_EQ(DiagnosticLog::Describe(outer),
              "wrenhold::core::UserException: Could not check the project.\r\n"
              "  Inner: wrenhold::core::UserException: Could not open the store.\r\n"
              "  Inner: std::runtime_error: Login failed; Password=***");
}

TEST(DiagnosticLogDescribeTest, FollowsNestedExceptionsUnderTheirOwnTypes) {
    std::exception_ptr caught;
    try {
        try {
            throw std::out_of_range("index 7");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("Reading the file failed."));
        }
    } catch (...) {
        caught = std::current_exception();
    }
    EXPECT_EQ(DiagnosticLog::Describe(caught),
              "std::runtime_error: Reading the file failed.\r\n  Inner: std::out_of_range: index 7");
}

TEST(DiagnosticLogDescribeTest, AThrownValueThatIsNoExceptionShowsItsType) {
    EXPECT_EQ(DiagnosticLog::Describe(std::make_exception_ptr(42)), "int: (a value that is not an exception)");
}

// Counts how often its message is read.
class CountingException : public std::exception {
public:
    const char* what() const noexcept override {
        ++Reads;
        return "counted";
    }
    mutable std::atomic<int> Reads{0};
};

TEST_F(DiagnosticLogTest, ErrorWhileOffDescribesNothing) {
    const CountingException failure;
    DiagnosticLog::Error("Sql", "Opening the connection", failure);
    EXPECT_EQ(failure.Reads, 0);
}

TEST_F(DiagnosticLogTest, ErrorWritesWhatWasDoneAndTheDescription) {
    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);
    DiagnosticLog::Error("Sql", "Opening the connection", std::runtime_error("Server=db;Pwd=x timed out"));
    EXPECT_EQ(FileLines(*path).back(),
              "2024-03-05 14:07:09.045Z [Sql] Opening the connection failed: std::runtime_error: Server=db;Pwd=*** timed "
              "out");
}

TEST_F(DiagnosticLogTest, CrashFilesHoldTheScrubbedReportAloneAndCountUp) {
    const std::string report = "Unhandled failure\r\nAuthorization: Bearer abc\r\n";
    const auto first = DiagnosticLog::SaveCrash(report, folder_.Path());
    const auto second = DiagnosticLog::SaveCrash(report, folder_.Path());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);

    const std::string stem = "crash-core_tests-20240305-193709-045-" + Pid + "-";
    const std::string firstName = first->filename().string();
    ASSERT_TRUE(firstName.starts_with(stem)) << firstName;
    ASSERT_TRUE(firstName.ends_with(".log")) << firstName;
    const int number = std::stoi(firstName.substr(stem.size()));
    EXPECT_EQ(second->filename(), stem + std::to_string(number + 1) + ".log");
    EXPECT_EQ(ReadFileBytes(*first), "Unhandled failure\r\nAuthorization: ***\r\n");
    EXPECT_FALSE(DiagnosticLog::IsOn());
}

TEST_F(DiagnosticLogTest, CrashFilesAndReservedNumbersShareOneCount) {
    const std::uint32_t reserved = DiagnosticLog::NextCrashNumber();
    const auto path = DiagnosticLog::SaveCrash("It broke.", folder_.Path());
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->filename().string().ends_with("-" + std::to_string(reserved + 1) + ".log")) << *path;
}

TEST_F(DiagnosticLogTest, ACrashAlsoGoesIntoTheOpenLog) {
    const auto path = DiagnosticLog::TurnOn(folder_.Path() / "logs");
    ASSERT_TRUE(path);
    ASSERT_TRUE(DiagnosticLog::SaveCrash("It broke. Password=p", folder_.Path() / "crashes"));
    EXPECT_EQ(FileLines(*path).back(), "2024-03-05 14:07:09.045Z [Crash] It broke. Password=***");
}

TEST_F(DiagnosticLogTest, CrashFilesKeepTheNineNewestOlderOnes) {
    const auto now = fs::file_time_type::clock::now();
    std::vector<std::string> older;
    for (int i = 0; i < 12; ++i) {
        older.push_back("crash-core_tests-20240101-000000-000-1-" + std::to_string(i) + ".log");
        Touch(folder_.Path() / older.back(), now - std::chrono::minutes(i + 1));
    }
    Touch(folder_.Path() / "core_tests-20240101-000000-000-1.log", now - std::chrono::hours(9));

    const auto crash = DiagnosticLog::SaveCrash("report", folder_.Path());
    ASSERT_TRUE(crash);

    std::vector<std::string> expected(older.begin(), older.begin() + 9);
    expected.push_back("core_tests-20240101-000000-000-1.log");
    expected.push_back(crash->filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(folder_.Path()), expected);
}

TEST_F(DiagnosticLogTest, ACrashFolderThatCannotBeMadeGivesNone) {
    std::ofstream(folder_.Path() / "blocker") << "a file";
    EXPECT_EQ(DiagnosticLog::SaveCrash("report", folder_.Path() / "blocker" / "crashes"), std::nullopt);
}

TEST_F(DiagnosticLogTest, ManyThreadsWriteWholeLinesAndLoseNone) {
    const auto path = DiagnosticLog::TurnOn(folder_.Path());
    ASSERT_TRUE(path);
    constexpr int ThreadCount = 8;
    constexpr int LinesEach = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < LinesEach; ++i) {
                DiagnosticLog::Write("T" + std::to_string(t), "line " + std::to_string(i) + " token=s" + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const auto lines = FileLines(*path);
    ASSERT_EQ(lines.size(), 4U + ThreadCount * LinesEach);
    const text::Regex shape(R"(^2024-03-05 14:07:09\.045Z \[T(\d)\] line (\d+) token=\*\*\*$)");
    std::set<std::string> seen;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        EXPECT_TRUE(shape.IsMatch(lines[i])) << lines[i];
        seen.insert(lines[i]);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(ThreadCount * LinesEach));
}

TEST_F(DiagnosticLogTest, CrashesFromManyThreadsGetDistinctFiles) {
    constexpr int ThreadCount = 8;
    std::vector<std::optional<fs::path>> paths(ThreadCount * 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                paths[static_cast<std::size_t>(t * 3 + i)] = DiagnosticLog::SaveCrash("report", folder_.Path());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<fs::path> distinct;
    for (const auto& path : paths) {
        ASSERT_TRUE(path);
        distinct.insert(*path);
    }
    EXPECT_EQ(distinct.size(), paths.size());
}

TEST_F(DiagnosticLogTest, TurningOnAndOffWhileOthersWriteLeavesWholeFiles) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            while (!stop) DiagnosticLog::Write("Task", "busy");
        });
    }
    for (int i = 0; i < 50; ++i) {
        DiagnosticLog::UseClock(FixedClock(FixedTime() + std::chrono::milliseconds(i)));
        ASSERT_TRUE(DiagnosticLog::TurnOn(folder_.Path()));
        DiagnosticLog::TurnOff();
    }
    stop = true;
    for (auto& writer : writers) writer.join();

    const auto names = FileNames(folder_.Path());
    EXPECT_EQ(names.size(), 10U);
    const text::Regex entry(R"(^2024-03-05 14:07:09\.0\d\dZ \[(Task\] busy|Log\] Diagnostics turned off\.)$)");
    for (const auto& name : names) {
        const auto lines = FileLines(folder_.Path() / name);
        ASSERT_GE(lines.size(), 5U) << name;
        EXPECT_EQ(lines[3], DiagnosticLog::Header()[3]) << name;
        for (std::size_t i = 4; i < lines.size(); ++i) EXPECT_TRUE(entry.IsMatch(lines[i])) << name << ": " << lines[i];
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                      return line.ends_with("[Log] Diagnostics turned off.");
                  }),
                  1)
            << name;
    }
}

// These run in a new process each, because they need the class's first use or change process limits.
class DiagnosticLogProcessTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DiagnosticLogProcessTest, TheEnvironmentTurnsTheLogOnAtFirstUse) {
    EXPECT_EXIT(
        {
            int result = 0;
            {
                const wrenhold::testing::TempFolder data;
                ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
                ::setenv("WRENHOLD_DIAGNOSTICS", " Yes ", 1);
                if (!DiagnosticLog::IsOn()) result = 1;
                const fs::path logs = data.Path() / "Wrenhold" / "logs";
                if (result == 0 && FileNames(logs).size() != 1U) result = 2;
                DiagnosticLog::TurnOff();
            }
            std::exit(result);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DiagnosticLogProcessTest, AnEnvironmentValueThatDoesNotAskLeavesTheLogOff) {
    EXPECT_EXIT(
        {
            ::setenv("WRENHOLD_DIAGNOSTICS", "enabled", 1);
            std::exit(DiagnosticLog::IsOn() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DiagnosticLogProcessTest, TheFirstCrashFileOfAProcessCarriesOne) {
    EXPECT_EXIT(
        {
            int result = 0;
            {
                const wrenhold::testing::TempFolder folder;
                const auto path = DiagnosticLog::SaveCrash("report", folder.Path());
                if (!path || !path->filename().string().ends_with("-1.log")) result = 1;
            }
            std::exit(result);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DiagnosticLogProcessTest, AFailedWriteTurnsTheLogOffUntilTheNextTurnOn) {
    EXPECT_EXIT(
        {
            int result = 0;
            {
                const wrenhold::testing::TempFolder folder;
                const auto path = DiagnosticLog::TurnOn(folder.Path());
                // The file may not grow any more: the next write fails with EFBIG.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                const rlimit saved = limit;
                limit.rlim_cur = static_cast<rlim_t>(fs::file_size(*path));
                ::setrlimit(RLIMIT_FSIZE, &limit);
                DiagnosticLog::Write("Task", "does not fit");
                if (DiagnosticLog::IsOn()) result = 1;
                ::setrlimit(RLIMIT_FSIZE, &saved);
                DiagnosticLog::Write("Task", "while off");
                if (result == 0 && FileLines(*path).size() != 4U) result = 2;
                DiagnosticLog::UseClock(FixedClock(FixedTime() + std::chrono::seconds(1)));
                if (result == 0 && !DiagnosticLog::TurnOn(folder.Path())) result = 3;
                DiagnosticLog::TurnOff();
            }
            std::exit(result);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wrenhold::core::diagnostics
