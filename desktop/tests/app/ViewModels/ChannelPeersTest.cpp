// The channel commands against real peers: CTest runs this program inside a private keyring session
// (desktop/tests/peers/secret-service-session) and beside two SMTP servers
// (desktop/tests/peers/smtp-peer.py), so that a secret typed into the window lands in a real keyring
// and a test alert is signed in and sent over STARTTLS.
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/ProjectTesting.h"
#include "common/Commands/AsyncCommand.h"
#include "core/io/FileIo.h"
#include "core/secrets/OsSecretStore.h"
#include "engine/project/OndrelProject.h"
#include "monitor/alerts/AlertSecrets.h"
#include "monitor/alerts/AlertSender.h"
#include "monitor/alerts/SmtpAlertMailer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;
using monitor::alerts::AlertSecrets;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

AlertChannel Mail() {
    return AlertChannel{.Name = "mail",
                        .Kind = AlertChannelKind::Email,
                        .SmtpServer = "127.0.0.1",
                        .Port = std::stoi(Env("WRENHOLD_SMTP_STARTTLS_PORT")),
                        .Security = monitor::alerts::SmtpSecurity::StartTls,
                        .From = "Wrenhold Alerts <alerts@example.test>",
                        .To = std::vector<std::string>{"ops@example.test"},
                        .User = "alerts"};
}

// A services hub whose alert secrets live in the real keyring of the private session.
class ChannelPeersTest : public ::testing::Test, protected ServicesFakes<ScriptedDialogs, ProjectWindows> {
protected:
    void SetUp() override {
        // The test writes into the keyring, which must never be the user's own.
        ASSERT_EQ(Env("WRENHOLD_SECRET_SERVICE"), "private-keyring")
            << "run through desktop/tests/peers/secret-service-session";
        ASSERT_FALSE(Env("WRENHOLD_SMTP_MAILS").empty()) << "run through desktop/tests/peers/smtp-peer.py";
        for (const auto& entry : std::filesystem::directory_iterator(Env("WRENHOLD_SMTP_MAILS"))) {
            std::filesystem::remove(entry.path());
        }
    }
    OndrelServicesParts Parts() {
        return {.Account = {},
                .Settings = settings_,
                .Projects = projects_,
                .Sql = [this](std::shared_ptr<core::identity::ITokenCredential>)
                    -> std::shared_ptr<monitor::ISqlService> { return sql_; },
                .ManagedIdentitySql = {},
                .Dialogs = dialogs_,
                .Windows = windows_,
                .SqlPasswords = passwords_,
                .AlertSecrets = keyringSecrets_,
                .OndrelSecrets = ondrelSecrets_,
                .Secrets = *secrets_,
                .SecretBindings = secretBindings_,
                .Runtime = runtime_,
                .RdapBase = "http://127.0.0.1:9/domain/",
                .Assistant = assistant_,
                .AlertSenderOverride = [this] {
                    return std::make_shared<const monitor::alerts::AlertSender>(
                        std::make_shared<monitor::alerts::SmtpAlertMailer>(runtime_, Env("WRENHOLD_SMTP_CA")));
                }};
    }

    // Lists "Shop" with the channel, starts the model and selects the channel.
    MainViewModel& SelectedChannel(const AlertChannel& channel) {
        monitor::alerts::AlertSettings alerts;
        alerts.Channels = {channel};
        const std::string path = (folder_.Path() / "shop.ondrel.json").string();
        const std::vector<ondrel::OndrelMonitor> monitors{
            {.Name = "Web", .Kind = ondrel::OndrelKind::Url, .Address = "https://shop.example.test/"}};
        std::ofstream(path, std::ios::binary)
            << ondrel::OndrelProject::ToJson("Shop", std::nullopt, monitors, ondrel::OndrelSettings{}, alerts);
        projects_.Add(path);
        model_ = std::make_unique<MainViewModel>(hub_);
        Await(model_->StartAsync());
        model_->SetSelectedChannel(qobject_cast<ChannelRowViewModel*>(model_->Channels()->at(0)));
        return *model_;
    }
    static void Run(AsyncCommand* command) {
        ASSERT_TRUE(command->canExecute());
        command->execute();
        ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([command] { return !command->isRunning(); },
                                                          std::chrono::seconds(60)));
    }
    // What a fresh store over the same keyring holds for the channel, as another run would see it.
    std::optional<std::string> Kept(const AlertChannel& channel) {
        return AlertSecrets(std::make_shared<core::OsSecretStore>(folder_.Path() / "data")).Get(channel);
    }
    [[nodiscard]] static std::vector<std::string> Taken() {
        std::vector<std::string> mails;
        for (const auto& entry : std::filesystem::directory_iterator(Env("WRENHOLD_SMTP_MAILS"))) {
            mails.push_back(core::ReadFileBytes(entry.path()));
        }
        return mails;
    }

    std::shared_ptr<core::OsSecretStore> keyring_ = std::make_shared<core::OsSecretStore>(folder_.Path() / "data");
    AlertSecrets keyringSecrets_{keyring_};
    OndrelServices hub_{Parts()};
    std::unique_ptr<MainViewModel> model_;
};

TEST_F(ChannelPeersTest, ASavedPasswordSignsInOverStartTlsAndTheTestMailArrives) {
    MainViewModel& model = SelectedChannel(Mail());
    windows_.Secrets.emplace_back(" s3cret pw ");
    Run(model.SaveSecretCommand());
    ASSERT_EQ(model.Error(), QString());
    EXPECT_EQ(Kept(Mail()), " s3cret pw ");

    Run(model.TestAlertCommand());
    EXPECT_EQ(model.Error(), QString());
    EXPECT_EQ(model.Message().toStdString(), "The test went to mail. Check it arrived.");
    const std::vector<std::string> mails = Taken();
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_NE(mails[0].find("RCPT TO:ops@example.test"), std::string::npos) << mails[0];
    EXPECT_NE(mails[0].find("Alerts for Shop will come here."), std::string::npos) << mails[0];

    dialogs_.Answers = {true};
    Run(model.ForgetSecretCommand());
    EXPECT_EQ(Kept(Mail()), std::nullopt);
    EXPECT_EQ(model.Message().toStdString(), "Wrenhold no longer has the SMTP password for alerts for mail.");
}

TEST_F(ChannelPeersTest, AWrongPasswordIsRefusedAndNeverShown) {
    const std::string wrong = "wrong-planted-pw";
    MainViewModel& model = SelectedChannel(Mail());
    windows_.Secrets.emplace_back(wrong);
    Run(model.SaveSecretCommand());
    ASSERT_EQ(Kept(Mail()), wrong);

    Run(model.TestAlertCommand());
    const std::string error = model.Error().toStdString();
    EXPECT_NE(error.find("Login denied"), std::string::npos) << error;
    EXPECT_EQ(error.find(wrong), std::string::npos) << error;
    EXPECT_EQ(model.Message(), QString());
    EXPECT_TRUE(Taken().empty());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
