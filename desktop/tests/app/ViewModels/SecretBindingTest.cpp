// Two projects whose monitors and alert channels have the same names but go to servers of their own:
// a password or channel secret saved in the first is never sent to the second's server, whichever
// command asks for it, until it is saved again there.
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "app/ViewModels/ProjectTesting.h"
#include "common/Commands/AsyncCommand.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "engine/probes/line/ScriptedLineServer.h"
#include "engine/project/OndrelProject.h"
#include "monitor/alerts/AlertSender.h"
#include "monitor/alerts/SmtpAlertMailer.h"
#include "qtsupport/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using namespace std::chrono_literals;
using core::http::testing::TestHttpServer;
using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;
using ondrel::OndrelMonitor;
using ondrel::testing::Plays;
using ondrel::testing::ScriptedLineServer;
using ::testing::HasSubstr;
using ::testing::Not;

// The same file name in two folders: only the full path tells the projects apart.
const std::filesystem::path First = "first";
const std::filesystem::path Second = "second";

class SecretBindingTest : public ::testing::Test, protected ServicesFakes<ScriptedDialogs, ProjectWindows> {
protected:
    static void SetUpTestSuite() { root_ = std::make_unique<core::http::testing::TrustedTestRoot>(); }
    static void TearDownTestSuite() { root_.reset(); }

    // The real probers, and test alerts that trust the run's certificate authority.
    OndrelServicesParts Parts() {
        OndrelServicesParts parts = CommonParts();
        parts.AlertSenderOverride = [this] {
            core::http::HttpClientOptions options;
            options.CaFile = root_->CaFile();
            return std::make_shared<const monitor::alerts::AlertSender>(
                std::make_shared<monitor::alerts::SmtpAlertMailer>(runtime_), options);
        };
        return parts;
    }

    // The path of "site.ondrel.json" in the folder.
    [[nodiscard]] std::string SitePath(const std::filesystem::path& folder) const {
        return (folder_.Path() / folder / "site.ondrel.json").string();
    }

    // Writes the folder's "site.ondrel.json" and gives its path.
    std::string WriteSite(const std::filesystem::path& folder, const std::vector<OndrelMonitor>& monitors,
                          const std::vector<AlertChannel>& channels) {
        std::filesystem::create_directories(folder_.Path() / folder);
        const std::string path = SitePath(folder);
        monitor::alerts::AlertSettings alerts;
        alerts.Channels = channels;
        std::ofstream(path, std::ios::binary)
            << ondrel::OndrelProject::ToJson("Site", std::nullopt, monitors, ondrel::OndrelSettings{}, alerts);
        return path;
    }

    static void Run(AsyncCommand* command) {
        ASSERT_TRUE(command->canExecute());
        command->execute();
        ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([command] { return !command->isRunning(); }, 60s));
    }

    static inline std::unique_ptr<core::http::testing::TrustedTestRoot> root_;
    OndrelServices hub_{Parts()};
};

// Monitors: the password is typed on the monitor's page, and "Check now" (as Check all and the
// assistant's check_monitor do, through the same prober) signs in with it.

struct MonitorCase {
    const char* Name;
    std::string Protocol;
    // The server's side of one sign-in.
    std::vector<std::string> Script;
    // Whether the server's lines show the password (SSH carries it encrypted).
    bool Heard = false;
};

void PrintTo(const MonitorCase& c, std::ostream* out) { *out << c.Name; }

class MonitorSecretBindingTest : public SecretBindingTest, public ::testing::WithParamInterface<MonitorCase> {
protected:
    [[nodiscard]] static OndrelMonitor Files(std::uint16_t port) {
        const bool ftp = GetParam().Protocol == "ftp";
        return OndrelMonitor{.Name = "Files",
                             .Kind = ondrel::OndrelKind::Ftp,
                             .Address = "127.0.0.1",
                             .TimeoutSeconds = 10,
                             .Port = port,
                             .Protocol = GetParam().Protocol,
                             .Security = ftp ? ondrel::OndrelSecurity::None : ondrel::OndrelSecurity::Auto,
                             .User = "deploy"};
    }

    std::unique_ptr<MonitorViewModel> Page(const std::filesystem::path& folder, std::uint16_t port) {
        ondrel::OndrelProject site;
        site.Path = SitePath(folder);
        site.Name = "Site";
        site.Monitors = {Files(port)};
        return std::make_unique<MonitorViewModel>(hub_, site, Files(port), MonitorViewModel::CheckCallback{});
    }

    void SavePassword(MonitorViewModel& page, const std::string& password) {
        windows_.Secrets.emplace_back(password);
        Run(page.SavePasswordCommand());
        ASSERT_EQ(page.Error(), QString());
        ASSERT_TRUE(page.PasswordSaved());
    }

    // Whether the server got the password, as far as it can tell.
    static bool Got(const ScriptedLineServer& server, const std::string& password) {
        if (!GetParam().Heard) return server.Connections() > 0;
        const std::vector<std::string> lines = server.Received();
        return std::find(lines.begin(), lines.end(), "PASS " + password) != lines.end();
    }
};

TEST_P(MonitorSecretBindingTest, APasswordSavedForOneProjectNeverReachesTheOthersServer) {
    ScriptedLineServer first(Plays(GetParam().Script));
    ScriptedLineServer second(Plays(GetParam().Script));
    const auto firstPage = Page(First, first.Port());
    const auto secondPage = Page(Second, second.Port());

    SavePassword(*firstPage, "first-pw");
    Run(firstPage->CheckNowCommand());
    ASSERT_TRUE(first.WaitForScripts(10s));
    EXPECT_TRUE(Got(first, "first-pw"));

    // The other project's monitor of the same name is refused before anything is sent.
    Run(secondPage->CheckNowCommand());
    const std::string refusal = "The password for Files was saved for another project or server; save it again "
                                "with Save password... to use it here.";
    EXPECT_THAT(secondPage->Error().toStdString(), HasSubstr(refusal));
    EXPECT_EQ(second.Connections(), 0);

    // Saved again there, it is that project's: its own server gets it, and the first project's
    // monitor now is the one refused.
    SavePassword(*secondPage, "second-pw");
    Run(secondPage->CheckNowCommand());
    ASSERT_TRUE(second.WaitForScripts(10s));
    EXPECT_TRUE(Got(second, "second-pw"));
    const int firstConnections = first.Connections();
    Run(firstPage->CheckNowCommand());
    EXPECT_THAT(firstPage->Error().toStdString(), HasSubstr(refusal));
    EXPECT_EQ(first.Connections(), firstConnections);
    if (GetParam().Heard) {
        EXPECT_FALSE(Got(first, "second-pw"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, MonitorSecretBindingTest,
    ::testing::Values(MonitorCase{"Ftp",
                                  "ftp",
                                  {"220 Files here", "<", "331 Password please", "<", "530 Not with that password",
                                   "<<"},
                                  true},
                      // The SSH server hangs up at once: the connection itself is what it got.
                      MonitorCase{"Sftp", "sftp", {}, false}),
    [](const auto& param) { return std::string(param.param.Name); });

// Channels: the secret is typed with "Save secret..." in the main window, and "Send test alert"
// sends with it.

struct ChannelCase {
    const char* Name;
    AlertChannelKind Kind;
};

void PrintTo(const ChannelCase& c, std::ostream* out) { *out << c.Name; }

// One channel's server: an SMTP server that hangs up at once, or an HTTPS webhook server that takes
// every post.
class ChannelServer {
public:
    explicit ChannelServer(AlertChannelKind kind, const core::http::testing::TrustedTestRoot& root) {
        if (kind == AlertChannelKind::Email) {
            smtp_ = std::make_unique<ScriptedLineServer>(Plays({}));
        } else {
            web_ = std::make_unique<TestHttpServer>(
                core::http::testing::Answering(200, "OK", ""),
                root.Authority().Issue({.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}}));
        }
    }

    [[nodiscard]] std::uint16_t Port() const { return smtp_ ? smtp_->Port() : web_->Port(); }
    // A webhook address on this server; its path is the secret.
    [[nodiscard]] std::string Hook(std::string_view secret) const {
        return web_->Url("/hooks/" + std::string(secret));
    }
    // Connections (SMTP) or posts (webhooks) it got.
    [[nodiscard]] int Got() const {
        return smtp_ ? smtp_->Connections() : static_cast<int>(web_->Requests().size());
    }

private:
    std::unique_ptr<ScriptedLineServer> smtp_;
    std::unique_ptr<TestHttpServer> web_;
};

class ChannelSecretBindingTest : public SecretBindingTest, public ::testing::WithParamInterface<ChannelCase> {
protected:
    [[nodiscard]] static AlertChannel Ops(const ChannelServer& server) {
        AlertChannel channel{.Name = "Ops", .Kind = GetParam().Kind};
        if (channel.Kind == AlertChannelKind::Email) {
            channel.SmtpServer = "127.0.0.1";
            channel.Port = server.Port();
            channel.From = "monitor@example.test";
            channel.To = core::SharedValue<std::vector<std::string>>{"ops@example.test"};
            channel.User = "alerts";
        }
        return channel;
    }

    // The secret a user types for the channel on the server.
    [[nodiscard]] static std::string SecretFor(const ChannelServer& server, std::string_view word) {
        return GetParam().Kind == AlertChannelKind::Email ? std::string(word) : server.Hook(word);
    }

    // Selects the project at the index and its one channel, which goes to the server.
    void Select(int index, const ChannelServer& server) {
        MainViewModel& model = *model_;
        auto* entry = qobject_cast<ProjectItemViewModel*>(model.Projects()->at(index));
        model.SetSelectedProject(entry);
        ChannelRowViewModel* row = nullptr;
        ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil(
            [&] {
                if (model.SelectedProject() != entry || !model.HasProject() || model.Channels()->count() != 1) {
                    return false;
                }
                row = qobject_cast<ChannelRowViewModel*>(model.Channels()->at(0));
                return row != nullptr && row->Channel().Port == Ops(server).Port;
            },
            30s));
        model.SetSelectedChannel(row);
    }

    void SaveSecret(const std::string& secret) {
        windows_.Secrets.emplace_back(secret);
        Run(model_->SaveSecretCommand());
        ASSERT_EQ(model_->Error(), QString());
    }

    std::unique_ptr<MainViewModel> model_;
};

TEST_P(ChannelSecretBindingTest, ASecretSavedForOneProjectNeverReachesTheOthersServer) {
    const ChannelServer first(GetParam().Kind, *root_);
    const ChannelServer second(GetParam().Kind, *root_);
    // Nothing here checks it; should anything, it stays on this computer.
    const OndrelMonitor web{.Name = "Web", .Address = "https://127.0.0.1:9/"};
    projects_.Add(WriteSite(First, {web}, {Ops(first)}));
    projects_.Add(WriteSite(Second, {web}, {Ops(second)}));
    model_ = std::make_unique<MainViewModel>(hub_);
    Await(model_->StartAsync());

    Select(0, first);
    SaveSecret(SecretFor(first, "first-secret"));
    Run(model_->TestAlertCommand());
    EXPECT_GE(first.Got(), 1);

    const std::string refusal = "The " + Ops(first).SecretWords() +
                                " for Ops was saved for another project or server; save it again with Save "
                                "secret... to use it here.";
    Select(1, second);
    const int firstGot = first.Got();
    Run(model_->TestAlertCommand());
    EXPECT_EQ(model_->Error().toStdString(), refusal);
    EXPECT_EQ(second.Got(), 0);
    EXPECT_EQ(first.Got(), firstGot);

    // Saved again there, it goes to the second project's server, and the first project's test is
    // the one refused.
    SaveSecret(SecretFor(second, "second-secret"));
    Run(model_->TestAlertCommand());
    EXPECT_GE(second.Got(), 1);
    Select(0, first);
    const int secondGot = second.Got();
    Run(model_->TestAlertCommand());
    EXPECT_EQ(model_->Error().toStdString(), refusal);
    EXPECT_EQ(second.Got(), secondGot);
    EXPECT_EQ(first.Got(), firstGot);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelSecretBindingTest,
                         ::testing::Values(ChannelCase{"Email", AlertChannelKind::Email},
                                           ChannelCase{"Slack", AlertChannelKind::Slack},
                                           ChannelCase{"Teams", AlertChannelKind::Teams}),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace wrenhold::desktop::testing
