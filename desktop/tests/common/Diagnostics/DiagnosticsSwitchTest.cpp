#include "common/Diagnostics/DiagnosticsSwitch.h"

#include "common/Settings/SettingsStore.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using core::diagnostics::DiagnosticLog;

class DiagnosticsSwitchTest : public ::testing::Test {
protected:
    void SetUp() override { DiagnosticLog::TurnOff(); }
    void TearDown() override {
        ::unsetenv("WRENHOLD_DIAGNOSTICS");
        DiagnosticLog::TurnOff();
    }

    [[nodiscard]] fs::path Logs() const { return folder_.Path() / "logs"; }

    wrenhold::testing::TempFolder folder_;
};

TEST_F(DiagnosticsSwitchTest, OnOpensALogInTheFolderAndKeepsAnOpenOne) {
    DiagnosticsSwitch::Apply(true, Logs());
    const std::optional<fs::path> open = DiagnosticLog::OpenPath();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->parent_path(), Logs());
    DiagnosticsSwitch::Apply(true, folder_.Path() / "elsewhere");
    EXPECT_EQ(DiagnosticLog::OpenPath(), open);
}

TEST_F(DiagnosticsSwitchTest, OffClosesTheLog) {
    DiagnosticsSwitch::Apply(true, Logs());
    DiagnosticsSwitch::Apply(false, Logs());
    EXPECT_FALSE(DiagnosticLog::IsOn());
}

struct EnvironmentCase {
    const char* Name;
    const char* Value;
    bool KeepsTheLog;
};

// Test names show the case's name.
void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.Name; }

class DiagnosticsEnvironmentTest : public DiagnosticsSwitchTest, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(DiagnosticsEnvironmentTest, OffLeavesTheLogOnOnlyWhileTheEnvironmentAsksForIt) {
    ::setenv("WRENHOLD_DIAGNOSTICS", GetParam().Value, 1);
    DiagnosticsSwitch::Apply(true, Logs());
    DiagnosticsSwitch::Apply(false, Logs());
    EXPECT_EQ(DiagnosticLog::IsOn(), GetParam().KeepsTheLog);
}

INSTANTIATE_TEST_SUITE_P(Values, DiagnosticsEnvironmentTest,
                         ::testing::Values(EnvironmentCase{"YesInCapitalsAndASpace", "YES ", true},
                                           EnvironmentCase{"One", "1", true},
                                           EnvironmentCase{"No", "no", false},
                                           EnvironmentCase{"Empty", "", false}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(DiagnosticsSwitchTest, FollowsTheStoreAtOnceAndAfterEverySave) {
    SettingsStore store(folder_.Path() / "desktop.json");
    DesktopSettings settings;
    settings.Diagnostics = true;
    store.Save(settings);

    DiagnosticsSwitch::Follow(store, Logs());
    EXPECT_TRUE(DiagnosticLog::IsOn());

    settings.Diagnostics = false;
    store.Save(settings);
    EXPECT_FALSE(DiagnosticLog::IsOn());

    settings.Diagnostics = true;
    store.Save(settings);
    EXPECT_TRUE(DiagnosticLog::IsOn());
    EXPECT_EQ(DiagnosticLog::OpenPath()->parent_path(), Logs());
}

}  // namespace
}  // namespace wrenhold::desktop
