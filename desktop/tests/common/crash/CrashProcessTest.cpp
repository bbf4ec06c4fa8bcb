#include "common/crash/CrashTesting.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using core::ReadFileBytes;
using namespace std::string_literals;
using wrenhold::testing::AsShown;
using wrenhold::testing::CrashReports;

struct ChildRun {
    QProcess::ExitStatus Status = QProcess::NormalExit;
    int Code = 0;  // the exit code, or the signal that ended the child
    std::string Output;
};

struct CrashCase {
    const char* Name;
    const char* Mode;
    int Signal;                // the signal that ends the child, as it would without the handler
    const char* Where;         // the report's "Where:" line
    const char* Description;   // the report's line after the empty one
    bool HasStack;             // the report lists the stack's frames
};

constexpr const char* OnScreen = "Where: the screen's thread; the app had to close";
constexpr const char* InBackground = "Where: a background thread; the app had to close";

// Test names show the case's name.
void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.Name; }

class CrashProcessTest : public ::testing::TestWithParam<CrashCase> {
protected:
    [[nodiscard]] fs::path Logs() const { return data_.Path() / "Wrenhold" / "logs"; }
    [[nodiscard]] fs::path Pointer() const { return Logs() / "last-crash-crash_child.txt"; }

    // Runs the child program in the mode over this test's data folder, until it ends.
    [[nodiscard]] ChildRun Run(const char* mode) const {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data_.Path().string()));
        environment.remove(QStringLiteral("WRENHOLD_DIAGNOSTICS"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(CRASH_CHILD), {QString::fromLatin1(mode)});
        EXPECT_TRUE(child.waitForFinished(30000)) << mode;
        // On a crash, QProcess gives the number of the signal that ended the child as its exit code.
        return {child.exitStatus(), child.exitCode(), child.readAllStandardOutput().toStdString()};
    }

    wrenhold::testing::TempFolder data_;
};

TEST_P(CrashProcessTest, TheCrashLeavesAScrubbedReportThatTheNextStartShows) {
    const ChildRun crashed = Run(GetParam().Mode);
    EXPECT_EQ(crashed.Status, QProcess::CrashExit);
    EXPECT_EQ(crashed.Code, GetParam().Signal) << "the child ended by another signal than the failure's own";

    const std::vector<fs::path> reports = CrashReports(Logs());
    ASSERT_EQ(reports.size(), 1U);
    const std::string report = ReadFileBytes(reports[0]);
    EXPECT_TRUE(report.starts_with("Wrenhold Ondrel ")) << report;
    EXPECT_NE(report.find("\r\n"s + GetParam().Where + "\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nDiagnostics log: off\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nSupport: support@wrenhold.example\r\n\r\n" + std::string(GetParam().Description) + "\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("hunter2"), std::string::npos) << report;
    EXPECT_EQ(report.find("\r\n   at "s + CRASH_CHILD) != std::string::npos, GetParam().HasStack) << report;
    EXPECT_EQ(ReadFileBytes(Pointer()), reports[0].string());

    const ChildRun next = Run("start");
    EXPECT_EQ(next.Status, QProcess::NormalExit);
    EXPECT_EQ(next.Output, "heading:Wrenhold Ondrel closed unexpectedly last time\n" + AsShown(report));
    EXPECT_FALSE(fs::exists(Pointer()));
    EXPECT_EQ(CrashReports(Logs()), reports) << "the report stays for the logs folder";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CrashProcessTest,
    ::testing::Values(CrashCase{"ThrowFromASlot", "throw-from-slot", SIGABRT, OnScreen,
                                "std::runtime_error: The store refused Server=db;Password=***", false},
                      CrashCase{"ThrowOnAThread", "throw-on-thread", SIGABRT, InBackground,
                                "std::runtime_error: The store refused Server=db;Password=***", false},
                      CrashCase{"SegmentationFault", "segv", SIGSEGV, OnScreen,
                                "SIGSEGV: Segmentation fault at address 0x10", true},
                      CrashCase{"SegmentationFaultOnAThread", "segv-on-thread", SIGSEGV, InBackground,
                                "SIGSEGV: Segmentation fault at address 0x10", true}),
    [](const auto& param) { return std::string(param.param.Name); });

using CrashStartTest = CrashProcessTest;

TEST_F(CrashStartTest, AStartAfterNoCrashShowsNothing) {
    const ChildRun start = Run("start");
    EXPECT_EQ(start.Status, QProcess::NormalExit);
    EXPECT_EQ(start.Output, "none");
    EXPECT_TRUE(CrashReports(Logs()).empty());
}

}  // namespace
}  // namespace wrenhold::desktop
