#include "monitor/service/MonitorServiceInstaller.h"

#include "core/io/FileIo.h"
#include "monitor/MonitorException.h"
#include "support/ProcessGroups.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wrenhold::monitor::service {
namespace {

using namespace std::chrono_literals;
using core::process::ProcessResult;
using core::process::ProcessRunner;

// A Linux service whose unit file and systemctl are fakes in a temporary folder; the fake systemctl is
// found first on PATH, since systemd does not run where the tests do.
class MonitorServiceInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        std::filesystem::create_directory(Bin());
        ::setenv("PATH", (Bin().string() + ":/usr/bin:/bin").c_str(), 1);
        layout_.DefinitionPath = (folder_.Path() / "wrenhold-ondrel.service").string();
        std::ofstream(*layout_.DefinitionPath) << "[Service]\n";
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    [[nodiscard]] std::filesystem::path Bin() const { return folder_.Path() / "bin"; }
    [[nodiscard]] std::filesystem::path Ran() const { return folder_.Path() / "ran"; }

    // A systemctl that notes its arguments, one a line, and then runs the script.
    void FakeSystemctl(const std::string& script) const {
        const auto file = Bin() / "systemctl";
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Ran().string() << "'\n" << script << "\n";
        ::chmod(file.c_str(), 0755);
    }

    wrenhold::testing::TempFolder folder_;
    MonitorServiceLayout layout_ = MonitorServiceLayout::For(ServicePlatform::Linux, "wrenhold-ondrel");
    std::string savedPath_;
};

TEST_F(MonitorServiceInstallerTest, ReadsTheUnitsStateFromSystemctl) {
    const struct {
        const char* Script;
        MonitorServiceStatus Expected;
    } cases[] = {
        {R"(printf 'ActiveState=active\nSubState=running\n')", {MonitorServiceState::Running, "active (running)"}},
        {R"(printf 'ActiveState=reloading\nSubState=reload\n')", {MonitorServiceState::Running, "reloading (reload)"}},
        {R"(printf 'ActiveState=inactive\nSubState=dead\n'; exit 3)", {MonitorServiceState::Stopped, "inactive (dead)"}},
        {R"(printf 'ActiveState=failed\nSubState=failed\n')", {MonitorServiceState::Failed, "failed (failed)"}},
        {R"(printf 'ActiveState=activating\nSubState=auto-restart\n')",
         {MonitorServiceState::Failed, "activating (auto-restart)"}},
        {R"(printf 'ActiveState=activating\nSubState=start\n')", {MonitorServiceState::Starting, "activating (start)"}},
        {R"(printf 'ActiveState=deactivating\nSubState=stop-sigterm\n')",
         {MonitorServiceState::Stopping, "deactivating (stop-sigterm)"}},
        {R"(printf 'Id=wrenhold-ondrel.service\n')", {MonitorServiceState::Stopped, ""}},
        {R"(printf 'activestate=active\n')", {MonitorServiceState::Stopped, ""}},
        // The first value of a key stays; a line opening with its separator is skipped; CR LF is trimmed.
        {R"(printf '=x\r\n ActiveState = active \r\nActiveState=failed\r\n')", {MonitorServiceState::Running, "active"}},
        {"echo 'Failed to connect to bus' >&2; exit 1", {MonitorServiceState::Stopped, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        FakeSystemctl(c.Script);
        EXPECT_EQ(MonitorServiceInstaller().Status(layout_), c.Expected);
    }
    EXPECT_EQ(core::ReadFileBytes(Ran()), "show\nwrenhold-ondrel\n--property=ActiveState\n--property=SubState\n");
}

TEST_F(MonitorServiceInstallerTest, AServiceWithoutItsUnitFileIsNotInstalledAndNothingRuns) {
    FakeSystemctl(R"(printf 'ActiveState=active\n')");
    std::filesystem::remove(*layout_.DefinitionPath);
    EXPECT_EQ(MonitorServiceInstaller().Status(layout_), (MonitorServiceStatus{MonitorServiceState::NotInstalled, ""}));
    EXPECT_FALSE(std::filesystem::exists(Ran()));
}

TEST_F(MonitorServiceInstallerTest, AMissingSystemctlReadsAsStopped) {
    EXPECT_EQ(MonitorServiceInstaller().Status(layout_), (MonitorServiceStatus{MonitorServiceState::Stopped, ""}));
}

TEST_F(MonitorServiceInstallerTest, ASystemctlThatHangsIsKilledWithItsGroupAtTheLimit) {
    const auto groupFile = folder_.Path() / "group";
    FakeSystemctl("echo $$ > '" + groupFile.string() + "'; sleep 60 & sleep 60");
    const MonitorServiceInstaller installer(
        [](const std::string& file, const std::vector<std::string>& arguments, const std::optional<std::string>& input) {
            return ProcessRunner(1s).Run(file, arguments, input);
        });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(installer.Status(layout_), (MonitorServiceStatus{MonitorServiceState::Stopped, ""}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(wrenhold::testing::WaitUntilGroupGone(std::stoi(core::ReadFileBytes(groupFile))));
}

TEST_F(MonitorServiceInstallerTest, ASystemctlThatFloodsItsOutputIsCappedAndStillRead) {
    FakeSystemctl(R"(printf 'ActiveState=active\nSubState=running\n'; yes | head -c 100000000)");
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult flood = ProcessRunner(30s).Run("systemctl", {});
    EXPECT_EQ(flood.ExitCode, 0);
    EXPECT_EQ(flood.Output.size(), std::size_t{1} << 20);
    EXPECT_EQ(MonitorServiceInstaller().Status(layout_), (MonitorServiceStatus{MonitorServiceState::Running, "active (running)"}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST_F(MonitorServiceInstallerTest, ANameThatSystemctlWouldReadAsAnOptionIsRefusedBeforeAnythingRuns) {
    FakeSystemctl(R"(printf 'ActiveState=active\n')");
    layout_.Name = "--all";
    EXPECT_THROW((void)MonitorServiceInstaller().Status(layout_), MonitorException);
    EXPECT_FALSE(std::filesystem::exists(Ran()));
}

TEST_F(MonitorServiceInstallerTest, WindowsAndMacServicesCannotBeReadHere) {
    const struct {
        ServicePlatform Platform;
        const char* Message;
    } cases[] = {
        {ServicePlatform::Windows, "The state of a Windows service can only be read on Windows."},
        {ServicePlatform::Mac, "The state of a Mac launch daemon can only be read on a Mac."},
    };
    for (const auto& c : cases) {
        try {
            (void)MonitorServiceInstaller().Status(MonitorServiceLayout::For(c.Platform, "wrenhold-ondrel"));
            ADD_FAILURE() << "no failure";
        } catch (const MonitorException& failure) {
            EXPECT_STREQ(failure.what(), c.Message);
        }
    }
}

TEST(MonitorServiceInstallerPrivilegeTest, PrivilegeIsGivenOrTakenFromTheProcess) {
    EXPECT_TRUE(MonitorServiceInstaller({}, true).Privileged());
    EXPECT_FALSE(MonitorServiceInstaller({}, false).Privileged());
    EXPECT_EQ(MonitorServiceInstaller().Privileged(), ::geteuid() == 0);
}

}  // namespace
}  // namespace wrenhold::monitor::service
