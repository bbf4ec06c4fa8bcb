#include "common/Diagnostics/CrashReport.h"

#include "core/UserException.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/diagnostics/ProgramInfo.h"
#include "support/TempFolder.h"

#include <date/date.h>
#include <date/tz.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

using core::diagnostics::DiagnosticLog;

// 2024-03-05 14:07:09 UTC.
std::chrono::system_clock::time_point FixedTime() {
    using namespace std::chrono;
    return date::sys_days{date::year{2024} / 3 / 5} + hours{14} + minutes{7} + seconds{9} + milliseconds{45};
}

// The report's lines, each of which must end with CR LF.
std::vector<std::string> Lines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = report.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF: " << report.substr(start);
        if (end == std::string::npos) break;
        const std::string line = report.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

std::exception_ptr Failure() {
    return std::make_exception_ptr(core::UserException(
        "Could not open Server=db;Password=hunter2", std::make_exception_ptr(std::runtime_error("timed out"))));
}

class CrashReportTest : public ::testing::Test {
protected:
    void TearDown() override { DiagnosticLog::TurnOff(); }
};

TEST_F(CrashReportTest, AScreenFailureReportsEveryLineInOrder) {
    const std::string report =
        CrashReport::Build("Wrenhold Ondrel", Failure(), FixedTime(), CrashThread::Screen, true,
                           date::locate_zone("Asia/Kolkata"));
    EXPECT_EQ(Lines(report), (std::vector<std::string>{
                                 "Wrenhold Ondrel " + core::diagnostics::CurrentProgram().Version,
                                 "When: 2024-03-05 19:37:09 +05:30",
                                 "System: " + core::diagnostics::SystemDescription(),
                                 "Where: the screen's thread; the app kept going",
                                 "Diagnostics log: off",
                                 "Support: support@wrenhold.example",
                                 "",
                                 "wrenhold::core::UserException: Could not open Server=db;Password=***",
                                 "  Inner: std::runtime_error: timed out",
                             }));
}

TEST_F(CrashReportTest, AFailureThatClosedTheProgramSaysSoWithAWesternOffset) {
    const std::string report =
        CrashReport::Build("Wrenhold Ondrel", std::make_exception_ptr(std::logic_error("x")), FixedTime(),
                           CrashThread::Background, false, date::locate_zone("America/St_Johns"));
    const std::vector<std::string> lines = Lines(report);
    ASSERT_EQ(lines.size(), 8U);
    EXPECT_EQ(lines[1], "When: 2024-03-05 10:37:09 -03:30");
    EXPECT_EQ(lines[3], "Where: a background thread; the app had to close");
    EXPECT_EQ(lines[7], "std::logic_error: x");
}

struct WhereCase {
    CrashThread Thread;
    bool KeptGoing;
    const char* Line;
};

// Test names and failures show the case by what it reads.
void PrintTo(const WhereCase& c, std::ostream* out) { *out << c.Line; }

class CrashWhereTest : public ::testing::TestWithParam<WhereCase> {};

TEST_P(CrashWhereTest, TheWhereLineNamesTheThreadAndWhetherTheAppWentOn) {
    const std::vector<std::string> lines = Lines(CrashReport::Build(
        "Wrenhold Ondrel", Failure(), FixedTime(), GetParam().Thread, GetParam().KeptGoing, date::locate_zone("UTC")));
    ASSERT_GT(lines.size(), 3U);
    EXPECT_EQ(lines[3], GetParam().Line);
    // The report of a fatal signal is written from this part, prepared beforehand.
    EXPECT_NE(CrashReport::AfterTime(GetParam().Thread, GetParam().KeptGoing).find("\r\n" + lines[3] + "\r\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Threads, CrashWhereTest,
    ::testing::Values(WhereCase{CrashThread::Screen, true, "Where: the screen's thread; the app kept going"},
                      WhereCase{CrashThread::Screen, false, "Where: the screen's thread; the app had to close"},
                      WhereCase{CrashThread::Background, false, "Where: a background thread; the app had to close"}));

TEST_F(CrashReportTest, NamesTheOpenDiagnosticsLog) {
    const wrenhold::testing::TempFolder folder;
    const auto log = DiagnosticLog::TurnOn(folder.Path());
    ASSERT_TRUE(log);
    const std::vector<std::string> lines =
        Lines(CrashReport::Build("Wrenhold Ondrel", Failure(), FixedTime(), CrashThread::Screen, true,
                                 date::locate_zone("UTC")));
    ASSERT_GT(lines.size(), 4U);
    EXPECT_EQ(lines[4], "Diagnostics log: " + log->string());
}

TEST_F(CrashReportTest, TheScrubberSeesTheWholeReport) {
    // The application name is no secret, but whatever the report holds passes the scrubber.
    const std::string report =
        CrashReport::Build("Token=abc", Failure(), FixedTime(), CrashThread::Screen, true, date::locate_zone("UTC"));
    EXPECT_EQ(report.find("abc"), std::string::npos) << report;
    EXPECT_EQ(report.find("hunter2"), std::string::npos) << report;
}

TEST_F(CrashReportTest, TheVersionHasThreeParts) {
    const std::string version = CrashReport::Version();
    EXPECT_EQ(version, core::diagnostics::CurrentProgram().Version);
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2);
}

}  // namespace
}  // namespace wrenhold::desktop
