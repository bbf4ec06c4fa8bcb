#include "monitor/service/MonitorServiceLayout.h"

#include "monitor/MonitorException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wrenhold::monitor::service {
namespace {

const std::string NameMessage =
    "A service's name is letters, digits and dashes, starting with a letter, up to 64, such as wrenhold-monitor.";

std::string FailureOf(ServicePlatform platform, const std::string& name, const std::optional<std::string>& account) {
    try {
        (void)MonitorServiceLayout::For(platform, name, account);
    } catch (const MonitorException& failure) {
        return failure.what();
    }
    return "";
}

TEST(MonitorServiceLayoutTest, WindowsLayoutWithTheSystemFolders) {
    const MonitorServiceLayout layout = MonitorServiceLayout::For(ServicePlatform::Windows, "wrenhold-ondrel");
    EXPECT_EQ(layout.ProgramFolder, R"(C:\Program Files\Wrenhold\wrenhold-ondrel)");
    EXPECT_EQ(layout.ConfigFolder, R"(C:\ProgramData\Wrenhold\wrenhold-ondrel)");
    EXPECT_EQ(layout.LogsFolder, R"(C:\ProgramData\Wrenhold\wrenhold-ondrel\logs)");
    EXPECT_EQ(layout.CredentialsFolder, R"(C:\ProgramData\Wrenhold\wrenhold-ondrel\credentials)");
    EXPECT_EQ(layout.DefinitionPath, std::nullopt);
    EXPECT_EQ(layout.Account, R"(NT SERVICE\wrenhold-ondrel)");
    EXPECT_EQ(layout.ProgramPath(), R"(C:\Program Files\Wrenhold\wrenhold-ondrel\wrenhold.exe)");
    EXPECT_EQ(layout.LogFile(), R"(C:\ProgramData\Wrenhold\wrenhold-ondrel\logs\wrenhold-ondrel.log)");
    EXPECT_FALSE(layout.DynamicUser());
    EXPECT_EQ(layout.Title, "Wrenhold SQL Tessmark");
}

TEST(MonitorServiceLayoutTest, GivenFoldersAreJoinedWithoutDoubledSeparators) {
    const MonitorServiceLayout layout =
        MonitorServiceLayout::For(ServicePlatform::Windows, "svc", std::nullopt, R"(D:\Apps\)", "E:/Data/");
    EXPECT_EQ(layout.ProgramFolder, R"(D:\Apps\Wrenhold\svc)");
    EXPECT_EQ(layout.ConfigFolder, R"(E:/Data\Wrenhold\svc)");
    EXPECT_EQ(MonitorServiceLayout::Join(ServicePlatform::Linux, {"/opt/", "/a/", "b"}), "/opt/a/b");
}

TEST(MonitorServiceLayoutTest, NamesAreChecked) {
    const struct {
        std::string Name;
        bool Accepted;
    } cases[] = {{"a", true},          {"Abc-1", true},    {std::string(64, 'a'), true}, {"1abc", false},
                 {"abc_def", false},   {"abc def", false}, {" ", false},                 {"", false},
                 {"abc\n", false},     {std::string(65, 'a'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FailureOf(ServicePlatform::Linux, c.Name, std::nullopt), c.Accepted ? "" : NameMessage);
    }
}

TEST(MonitorServiceLayoutTest, AccountsAreCheckedPerPlatform) {
    const std::string windows =
        R"(Wrenhold never keeps a Windows password, so the service runs as its own account, NT SERVICE\wrenhold-ondrel, )"
        R"(a group managed service account such as EXAMPLE\wrenhold$, or NT AUTHORITY\NetworkService.)";
    const std::string linux = "The service's account is a Linux user name, such as sqlmonitor.";
    const std::string mac = "On a Mac the service runs as root, which keeps its SQL login passwords in the System keychain.";
    const struct {
        ServicePlatform Platform;
        std::optional<std::string> Account;
        std::string Failure;
    } cases[] = {
        {ServicePlatform::Windows, R"(nt authority\networkservice)", ""},
        {ServicePlatform::Windows, R"(NT SERVICE\WRENHOLD-ONDREL)", ""},
        {ServicePlatform::Windows, R"(CORP\collector$)", ""},
        {ServicePlatform::Windows, "localsystem", ""},
        {ServicePlatform::Windows, "   ", ""},
        {ServicePlatform::Windows, R"(NT SERVICE\other)", windows},
        {ServicePlatform::Windows, "alice", windows},
        {ServicePlatform::Linux, "svc_user", ""},
        {ServicePlatform::Linux, " svc_user ", ""},
        {ServicePlatform::Linux, std::string(32, 'a'), ""},
        {ServicePlatform::Linux, "Svc", linux},
        {ServicePlatform::Linux, std::string(33, 'a'), linux},
        {ServicePlatform::Mac, "root", ""},
        {ServicePlatform::Mac, std::nullopt, ""},
        {ServicePlatform::Mac, "ROOT", mac},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Account.value_or("(none)"));
        EXPECT_EQ(FailureOf(c.Platform, "wrenhold-ondrel", c.Account), c.Failure);
    }
}

TEST(MonitorServiceLayoutTest, LinuxLayout) {
    const MonitorServiceLayout layout = MonitorServiceLayout::For(ServicePlatform::Linux, "collector");
    EXPECT_EQ(layout, (MonitorServiceLayout{
                          .Platform = ServicePlatform::Linux,
                          .Name = "collector",
                          .ProgramFolder = "/opt/wrenhold/collector",
                          .ConfigFolder = "/etc/wrenhold/collector",
                          .LogsFolder = "",
                          .CredentialsFolder = "/etc/wrenhold/collector/credentials",
                          .DefinitionPath = "/etc/systemd/system/collector.service",
                          .Account = "collector",
                          .Title = "Wrenhold SQL Tessmark",
                          .Summary = "Wrenhold SQL Tessmark collector: checks SQL Server and Azure SQL on a schedule "
                                     "and keeps the history.",
                      }));
    EXPECT_TRUE(layout.DynamicUser());
    EXPECT_EQ(layout.ProgramPath(), "/opt/wrenhold/collector/wrenhold");
    EXPECT_EQ(layout.LogFile(), "");
    EXPECT_FALSE(MonitorServiceLayout::For(ServicePlatform::Linux, "collector", "svc_user").DynamicUser());
}

TEST(MonitorServiceLayoutTest, MacLayout) {
    const MonitorServiceLayout layout = MonitorServiceLayout::For(ServicePlatform::Mac, "collector");
    EXPECT_EQ(layout.Account, "root");
    EXPECT_EQ(layout.ProgramFolder, "/Library/Application Support/Wrenhold/collector");
    EXPECT_EQ(layout.ConfigFolder, layout.ProgramFolder);
    EXPECT_EQ(layout.CredentialsFolder, layout.ProgramFolder);
    EXPECT_EQ(layout.Label(), "com.wrenhold.collector");
    EXPECT_EQ(layout.DefinitionPath, "/Library/LaunchDaemons/com.wrenhold.collector.plist");
    EXPECT_EQ(layout.LogFile(), "/Library/Logs/Wrenhold/collector.log");
    EXPECT_FALSE(layout.DynamicUser());
}

TEST(MonitorServiceLayoutTest, TextFormListsStoredThenComputedMembers) {
    const std::string text = MonitorServiceLayout::For(ServicePlatform::Linux, "c").ToString();
    EXPECT_TRUE(text.starts_with("MonitorServiceLayout { Platform = Linux, Name = c, ProgramFolder = /opt/wrenhold/c,"))
        << text;
    EXPECT_TRUE(text.ends_with("DynamicUser = True, WindowsServiceAccount = NT SERVICE\\c }")) << text;
}

}  // namespace
}  // namespace wrenhold::monitor::service
