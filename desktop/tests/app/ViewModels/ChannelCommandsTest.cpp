#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MainTesting.h"
#include "common/Commands/AsyncCommand.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "monitor/alerts/SmtpAlertMailer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using core::http::testing::Answer;
using core::http::testing::ServerExchange;
using core::http::testing::TestHttpServer;
using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;
using monitor::alerts::AlertSender;

const AlertChannel Slack{.Name = "ops", .Kind = AlertChannelKind::Slack};
const AlertChannel Teams{.Name = "crew", .Kind = AlertChannelKind::Teams};
// An e-mail channel that sends without signing in, so it needs no secret.
const AlertChannel OpenMail{.Name = "mail",
                            .SmtpServer = "smtp.example.test",
                            .From = "monitor@example.test",
                            .To = core::SharedValue<std::vector<std::string>>{"ops@example.test"}};

// A certificate authority for the run, trusted by the senders the tests give the hub.
class ChannelCommandsTest : public MainViewModelFixture {
protected:
    static void SetUpTestSuite() { root_ = std::make_unique<core::http::testing::TrustedTestRoot>(); }
    static void TearDownTestSuite() { root_.reset(); }

    static core::http::testing::TestIdentity Leaf() {
        return root_->Authority().Issue({.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}});
    }
    // Webhooks go to the test's servers, trusted through the run's authority; mail goes nowhere.
    void TrustTheTestRoot(std::chrono::seconds timeout = AlertSender::DefaultTimeout) {
        core::http::HttpClientOptions options;
        options.CaFile = root_->CaFile();
        alertSender_ = std::make_shared<const AlertSender>(
            std::make_shared<monitor::alerts::SmtpAlertMailer>(runtime_), options, timeout);
    }

    // Lists "Shop" with the channels, starts the model and selects the channel at the index.
    MainViewModel& SelectedChannel(std::vector<AlertChannel> channels, int index) {
        ProjectParts parts;
        parts.Alerts.Channels = std::move(channels);
        ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}, parts);
        MainViewModel& model = Started();
        model.SetSelectedChannel(&Channel(index));
        return model;
    }
    [[nodiscard]] ChannelRowViewModel& Channel(int index) {
        return *qobject_cast<ChannelRowViewModel*>(Model().Channels()->at(index));
    }
    static void Run(AsyncCommand* command) {
        ASSERT_TRUE(command->canExecute());
        command->execute();
        WaitFor([command] { return !command->isRunning(); }, "the end of the command");
    }

    static inline std::unique_ptr<core::http::testing::TrustedTestRoot> root_;
};

TEST_F(ChannelCommandsTest, TheChannelCommandsRunOnlyWhileAChannelIsSelected) {
    ProjectParts parts;
    parts.Alerts.Channels = {Slack};
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}, parts);
    MainViewModel& model = Started();
    const std::vector<AsyncCommand*> commands{model.SaveSecretCommand(), model.ForgetSecretCommand(),
                                              model.TestAlertCommand()};
    std::vector<int> announced(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        QObject::connect(commands[i], &AsyncCommand::changed, [&announced, i] { ++announced[i]; });
        EXPECT_FALSE(commands[i]->canExecute()) << i;
    }
    model.SetSelectedChannel(&Channel(0));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_TRUE(commands[i]->canExecute()) << i;
        EXPECT_GE(announced[i], 1) << i;
    }
    model.SetSelectedChannel(nullptr);
    for (AsyncCommand* command : commands) EXPECT_FALSE(command->canExecute());
}

TEST_F(ChannelCommandsTest, AMailChannelWithoutAUserNeedsNoSecretAndNoDialogOpens) {
    MainViewModel& model = SelectedChannel({OpenMail}, 0);
    Run(model.SaveSecretCommand());
    EXPECT_TRUE(windows_.SecretQuestions.empty());
    EXPECT_EQ(model.Message().toStdString(), "mail needs no secret: its SMTP server takes mail without signing in.");
}

TEST_F(ChannelCommandsTest, ASentenceAboutOneProjectGoesWhenAnotherIsSelected) {
    ProjectParts parts;
    parts.Alerts.Channels = {OpenMail};
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}, parts);
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Printer")});
    MainViewModel& model = Started();
    model.SetSelectedChannel(&Channel(0));
    Run(model.SaveSecretCommand());
    ASSERT_FALSE(model.Message().isEmpty());

    model.SetSelectedProject(&Entry(1));
    EXPECT_EQ(model.Message(), QString());
    EXPECT_EQ(model.Error(), QString());
}

TEST_F(ChannelCommandsTest, AWebhookAddressIsAskedForAndSavedInTheSecretStore) {
    MainViewModel& model = SelectedChannel({Teams}, 0);
    ASSERT_FALSE(Channel(0).SecretSaved());
    windows_.Secrets.emplace_back("  https://hooks.example.test/workflows/abc  ");
    Run(model.SaveSecretCommand());
    ExpectStoreWritesOffThisThread(*secrets_);

    ASSERT_EQ(windows_.SecretQuestions.size(), 1U);
    EXPECT_EQ(windows_.SecretQuestions[0].first, "Teams webhook address for crew");
    EXPECT_EQ(windows_.SecretQuestions[0].second,
              "Copy it from the webhook's settings. It must start with https://. Wrenhold keeps it only in the "
              "system's secure store.");
    EXPECT_EQ(alertSecrets_.Get(Teams), "https://hooks.example.test/workflows/abc");
    EXPECT_TRUE(Channel(0).SecretSaved());
    EXPECT_EQ(model.Error(), QString());
    EXPECT_EQ(model.Message().toStdString(),
              "The Teams webhook address for crew is saved for you. An installed collector service keeps its own: "
              "save it there with wrenhold ondrel secret --service.");
}

TEST_F(ChannelCommandsTest, AnSmtpPasswordIsAskedForWithTheMailPrompt) {
    AlertChannel signingIn = OpenMail;
    signingIn.User = "alerts";
    MainViewModel& model = SelectedChannel({signingIn}, 0);
    windows_.Secrets.emplace_back(" pass word ");
    Run(model.SaveSecretCommand());
    ASSERT_EQ(windows_.SecretQuestions.size(), 1U);
    EXPECT_EQ(windows_.SecretQuestions[0].first, "SMTP password for alerts for mail");
    EXPECT_EQ(windows_.SecretQuestions[0].second,
              "Wrenhold keeps it only in the system's secure store, never in the project file or a log.");
    EXPECT_EQ(alertSecrets_.Get(signingIn), " pass word ");
}

TEST_F(ChannelCommandsTest, AnAddressWithoutHttpsIsRefusedInTheDialogAndTheMarkStays) {
    MainViewModel& model = SelectedChannel({Teams}, 0);
    windows_.Secrets.emplace_back("http://hooks.example.test/x");
    Run(model.SaveSecretCommand());
    ASSERT_EQ(windows_.SecretProblems.size(), 1U);
    EXPECT_TRUE(windows_.SecretProblems[0].starts_with("A Teams webhook address starts with https://."))
        << windows_.SecretProblems[0];
    EXPECT_EQ(model.Error(), QString());
    EXPECT_FALSE(Channel(0).SecretSaved());
    EXPECT_EQ(alertSecrets_.Get(Teams), std::nullopt);
}

TEST_F(ChannelCommandsTest, ACancelledSecretDialogChangesNothing) {
    MainViewModel& model = SelectedChannel({Teams}, 0);
    windows_.Secrets.emplace_back(std::nullopt);
    Run(model.SaveSecretCommand());
    EXPECT_EQ(alertSecrets_.Get(Teams), std::nullopt);
    EXPECT_EQ(model.Message(), QString());
    EXPECT_FALSE(model.IsBusy());
}

TEST_F(ChannelCommandsTest, ForgettingAsksFirstAndNoChangesNothing) {
    alertSecrets_.Set(Slack, "https://hooks.example.test/services/x");
    MainViewModel& model = SelectedChannel({Slack}, 0);
    WaitFor([this] { return Channel(0).SecretSaved(); }, "the saved mark");

    dialogs_.Answers = {false};
    Run(model.ForgetSecretCommand());
    ASSERT_EQ(dialogs_.Asked.size(), 1U);
    EXPECT_EQ(dialogs_.Asked[0].first, "Forget the Slack webhook address for ops?");
    EXPECT_EQ(dialogs_.Asked[0].second, "Alerts to it stop until it is saved again.");
    EXPECT_TRUE(Channel(0).SecretSaved());
    EXPECT_TRUE(alertSecrets_.Get(Slack).has_value());

    static_cast<void>(secrets_->TakeWriters());
    dialogs_.Answers = {true};
    Run(model.ForgetSecretCommand());
    ExpectStoreWritesOffThisThread(*secrets_);
    EXPECT_FALSE(Channel(0).SecretSaved());
    EXPECT_EQ(alertSecrets_.Get(Slack), std::nullopt);
    EXPECT_EQ(model.Message().toStdString(), "Wrenhold no longer has the Slack webhook address for ops.");
}

TEST_F(ChannelCommandsTest, ATestAlertWithoutASavedAddressNamesTheCommandThatSavesIt) {
    TrustTheTestRoot();
    MainViewModel& model = SelectedChannel({Slack}, 0);
    Run(model.TestAlertCommand());
    EXPECT_EQ(model.Error().toStdString(),
              R"(The Slack webhook address for ops is not saved. Save it with: wrenhold ondrel secret --project shop.ondrel.json --channel "ops")");
    EXPECT_EQ(model.Message(), QString());
}

// What a webhook does with the test, and what the window says then.
struct WebhookCase {
    const char* Name;
    std::optional<std::string> Answer;  // none: the webhook never answers
    std::string Error;                  // "" when the test went out
};

TEST_F(ChannelCommandsTest, ATestAlertGoesToTheWebhookAndItsOutcomeIsWorded) {
    const std::string planted = "hunter2-planted-secret";
    const WebhookCase cases[] = {
        {"taken", Answer(204, "No Content", ""), ""},
        {"refused with a secret in the answer", Answer(400, "Bad Request", R"({"error":"bad","password":")" + planted + "\"}"),
         "ops's webhook on 127.0.0.1 answered 400 Bad Request: "},
        {"silent", std::nullopt, "ops's webhook on 127.0.0.1 did not answer within 1 second."},
    };
    TrustTheTestRoot(std::chrono::seconds(1));
    MainViewModel& model = SelectedChannel({Slack}, 0);
    for (const WebhookCase& c : cases) {
        const std::optional<std::string> answer = c.Answer;
        TestHttpServer server(
            [answer](ServerExchange& exchange) -> boost::asio::awaitable<void> {
                if (answer) {
                    co_await exchange.WriteAsync(*answer);
                } else {
                    co_await exchange.WaitForCloseAsync();
                }
            },
            Leaf());
        alertSecrets_.Set(Slack, server.Url("/services/T1/B2/hook-" + planted));
        Run(model.TestAlertCommand());

        ASSERT_EQ(server.Requests().size(), 1U) << c.Name;
        EXPECT_NE(server.Requests()[0].Body.find("This is a test from Wrenhold Ondrel. Alerts for Shop will come here."),
                  std::string::npos)
            << c.Name;
        const std::string error = model.Error().toStdString();
        if (c.Error.empty()) {
            EXPECT_EQ(error, "") << c.Name;
            EXPECT_EQ(model.Message().toStdString(), "The test went to ops. Check it arrived.") << c.Name;
        } else {
            EXPECT_TRUE(error.starts_with(c.Error)) << c.Name << ": " << error;
            EXPECT_EQ(error.find(planted), std::string::npos) << c.Name << ": " << error;
            EXPECT_EQ(model.Message(), QString()) << c.Name;
        }
        EXPECT_FALSE(model.IsBusy()) << c.Name;
    }
}

}  // namespace
}  // namespace wrenhold::desktop::testing
