#include "common/Diagnostics/CrashHandler.h"

#include "core/diagnostics/DiagnosticLog.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using core::ReadFileBytes;
using core::ReplaceFile;

// The crash reports in a folder.
std::vector<fs::path> Reports(const fs::path& folder) {
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
    }
    return reports;
}

class CrashFilesTest : public ::testing::Test {
protected:
    [[nodiscard]] fs::path Folder() const { return folder_.Path() / "logs"; }
    [[nodiscard]] fs::path Pointer() const { return CrashHandler::LastCrashFile(Folder()); }

    wrenhold::testing::TempFolder folder_;
    const std::exception_ptr failure_ = std::make_exception_ptr(std::runtime_error("Lost Pwd=hunter2"));
};

TEST_F(CrashFilesTest, ThePointerFileIsNamedForTheProgram) {
    EXPECT_EQ(Pointer(), Folder() / "last-crash-common_tests.txt");
}

TEST_F(CrashFilesTest, AFailureTheProgramSurvivesLeavesAReportAndNoPointer) {
    const std::string report = CrashHandler::Save("Wrenhold Ondrel", failure_, true, Folder());
    const std::vector<fs::path> reports = Reports(Folder());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(ReadFileBytes(reports[0]), report);
    EXPECT_NE(report.find("Where: the screen's thread; the app kept going\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("std::runtime_error: Lost Pwd=***\r\n"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(Pointer()));
}

TEST_F(CrashFilesTest, AFailureThatEndsTheProgramPointsAtItsReport) {
    const std::string report = CrashHandler::Save("Wrenhold Ondrel", failure_, false, Folder());
    const std::vector<fs::path> reports = Reports(Folder());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(ReadFileBytes(Pointer()), reports[0].string());
    EXPECT_NE(report.find("Where: the screen's thread; the app had to close\r\n"), std::string::npos) << report;
}

TEST_F(CrashFilesTest, AFailureOnAnotherThreadIsABackgroundThreadsFailure) {
    std::string report;
    std::thread([&] { report = CrashHandler::Save("Wrenhold Ondrel", failure_, false, Folder()); }).join();
    EXPECT_NE(report.find("Where: a background thread; the app had to close\r\n"), std::string::npos) << report;
    EXPECT_EQ(ReadFileBytes(Pointer()), Reports(Folder()).at(0).string());
}

TEST_F(CrashFilesTest, ALaterCrashReplacesThePointer) {
    (void)CrashHandler::Save("Wrenhold Ondrel", failure_, false, Folder());
    const std::string later = CrashHandler::Save("Wrenhold Ondrel", std::make_exception_ptr(std::logic_error("later")),
                                                 false, Folder());
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), later);
}

TEST_F(CrashFilesTest, AReportThatCannotBeStoredLeavesNoPointerButIsGiven) {
    // A file where the folder should be: neither the report nor the pointer can be written.
    ReplaceFile(folder_.Path() / "blocked", "");
    const std::string report = CrashHandler::Save("Wrenhold Ondrel", failure_, false, folder_.Path() / "blocked");
    EXPECT_NE(report.find("Lost Pwd=***"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(folder_.Path() / "blocked"), "");
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"blocked"});
}

TEST_F(CrashFilesTest, TakingTheLastCrashGivesItOnceAndDeletesThePointer) {
    const std::string report = CrashHandler::Save("Wrenhold Ondrel", failure_, false, Folder());
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), report);
    EXPECT_FALSE(fs::exists(Pointer()));
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), std::nullopt);
    EXPECT_EQ(Reports(Folder()).size(), 1U);
}

TEST_F(CrashFilesTest, WithoutAPointerThereIsNothingToTake) {
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), std::nullopt);
    EXPECT_FALSE(fs::exists(Folder()));
}

struct PointerCase {
    const char* Name;
    const char* Before;
    const char* After;
};

// Test names show the case's name.
void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.Name; }

class CrashPointerTest : public CrashFilesTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(CrashPointerTest, WhiteSpaceAroundThePathIsTrimmed) {
    fs::create_directories(Folder());
    ReplaceFile(Folder() / "report.log", "It broke.\r\n");
    ReplaceFile(Pointer(), GetParam().Before + (Folder() / "report.log").string() + GetParam().After);
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), "It broke.\r\n");
    EXPECT_FALSE(fs::exists(Pointer()));
}

INSTANTIATE_TEST_SUITE_P(Pointers, CrashPointerTest,
                         ::testing::Values(PointerCase{"Bare", "", ""}, PointerCase{"LineFeed", "", "\n"},
                                           PointerCase{"CarriageReturnLineFeed", "", "\r\n"},
                                           PointerCase{"Spaces", "  ", " \t "}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(CrashFilesTest, APointerToADeletedReportGivesNothingAndIsDeleted) {
    fs::create_directories(Folder());
    ReplaceFile(Pointer(), (Folder() / "gone.log").string());
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), std::nullopt);
    EXPECT_FALSE(fs::exists(Pointer()));
}

TEST_F(CrashFilesTest, AnEmptyPointerGivesNothingAndIsDeleted) {
    fs::create_directories(Folder());
    ReplaceFile(Pointer(), " \r\n");
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), std::nullopt);
    EXPECT_FALSE(fs::exists(Pointer()));
}

TEST_F(CrashFilesTest, APointerThatCannotBeReadGivesNothing) {
    // A folder in the pointer file's place: reading it fails.
    fs::create_directories(Pointer());
    EXPECT_EQ(CrashHandler::TakeLastCrash(Folder()), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::desktop
