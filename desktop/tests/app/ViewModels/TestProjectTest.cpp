#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MainTesting.h"
#include "common/Commands/AsyncCommand.h"
#include "support/StoreFailures.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using monitor::HealthState;
using monitor::MonitorSignIn;
using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;

// An e-mail channel that signs in with `user`, or sends without signing in.
AlertChannel MailChannel(std::string name, std::optional<std::string> user = std::nullopt) {
    return {.Name = std::move(name),
            .SmtpServer = "smtp.example.test",
            .From = "monitor@example.test",
            .To = core::SharedValue<std::vector<std::string>>{"ops@example.test"},
            .User = std::move(user)};
}

monitor::alerts::AlertSettings AlertsOf(std::vector<AlertChannel> channels) {
    monitor::alerts::AlertSettings alerts;
    alerts.Channels = std::move(channels);
    return alerts;
}

class TestProjectTest : public MainViewModelFixture {
protected:
    // Lists the project "Shop" of the monitors Web and Api and starts the model on it.
    MainViewModel& StartedWith(const ProjectParts& parts) {
        ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")}, parts);
        return Started();
    }
    // Runs Test project to its end.
    void Test(MainViewModel& model) {
        AsyncCommand* test = model.TestProjectCommand();
        ASSERT_TRUE(test->canExecute());
        test->execute();
        WaitFor([test] { return !test->isRunning(); }, "the end of Test project");
    }
    // A store of a SQL login whose password the program does not hold, so that selecting the project
    // reads nothing; the test asks for the password and the store refuses the connection.
    [[nodiscard]] monitor::WatchedServer RefusingStore(const std::string& message) {
        windows_.Answers.push_back(SqlPasswordAnswer{.Password = "secret", .Remember = false});
        sql_->FailOpen("Shop", monitor::testing::SqlError(18456, message));
        return StoreOf(MonitorSignIn::SqlLogin);
    }
    [[nodiscard]] ChannelRowViewModel& Channel(int index) {
        return *qobject_cast<ChannelRowViewModel*>(Model().Channels()->at(index));
    }
};

// A project's store (none, or one the scripted service reaches), the states its monitors' checks
// find (fine when not named), and the sentence that ends the test.
struct AllWellCase {
    const char* Name;
    bool WithStore;
    std::vector<std::pair<std::string, HealthState>> Answers;
    std::string Message;
};
void PrintTo(const AllWellCase& c, std::ostream* out) { *out << c.Name; }

class TestProjectAllWellTest : public TestProjectTest, public ::testing::WithParamInterface<AllWellCase> {};

TEST_P(TestProjectAllWellTest, ATestThatFindsNothingWrongSaysSoInTheMessage) {
    const AllWellCase& c = GetParam();
    for (const auto& [monitor, state] : c.Answers) probe_.Answer(monitor, state);
    std::optional<monitor::WatchedServer> store;
    // A SQL login whose password is asked for by the test only, so that selecting reads nothing.
    if (c.WithStore) {
        store = StoreOf(MonitorSignIn::SqlLogin);
        windows_.Answers.push_back(SqlPasswordAnswer{.Password = "secret", .Remember = false});
    }
    MainViewModel& model = StartedWith({.Store = store, .Alerts = AlertsOf({MailChannel("Mail")})});

    model.TestProjectCommand()->execute();
    WaitFor([&] { return probe_.Running() == 2; }, "the checks");
    EXPECT_TRUE(model.IsBusy());
    EXPECT_EQ(model.Doing(), QStringLiteral("Testing Shop"));
    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Test project");

    EXPECT_EQ(model.Message().toStdString(), c.Message);
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
    EXPECT_TRUE(Row(0).Check().has_value());
    EXPECT_TRUE(Row(1).Check().has_value());
    EXPECT_EQ(Statements("SELECT 1"), c.WithStore ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Results, TestProjectAllWellTest,
    ::testing::Values(
        AllWellCase{"NoStoreAllUp", false, {},
                    "Everything works: no history store, so checks are not kept, 2 monitors checked, and every alert "
                    "channel has its secret."},
        AllWellCase{"StoreReachedOneDown", true, {{"Api", HealthState::Critical}},
                    "Everything works: the history store was reached, 2 monitors checked, 1 down, which the collector "
                    "can still watch, and every alert channel has its secret."},
        AllWellCase{"NoAnswerCountsAsDown", false, {{"Web", HealthState::NotAvailable}, {"Api", HealthState::Critical}},
                    "Everything works: no history store, so checks are not kept, 2 monitors checked, 2 down, which the "
                    "collector can still watch, and every alert channel has its secret."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(TestProjectTest, TheProblemsAreListedStoreFirstThenChecksThenChannels) {
    probe_.Answer("Web", HealthState::Failed);
    probe_.Answer("Api", HealthState::Critical);
    const AlertChannel teams{.Name = "Team", .Kind = AlertChannelKind::Teams};
    MainViewModel& model = StartedWith({.Store = RefusingStore("Cannot open the database."),
                                        .Alerts = AlertsOf({{.Name = "Chat", .Kind = AlertChannelKind::Slack}, teams,
                                                            MailChannel("Mail", "ops")})});
    alertSecrets_.Set(teams, "https://hooks.example.test/team");
    probe_.Open();

    Test(model);

    EXPECT_EQ(model.Error().toStdString(),
              "Something needs a look. The history store Shop on sql01 could not be reached. Cannot open the database. "
              "Web could not be checked. No answer. The Slack webhook address for Chat is not saved. Save it with "
              "Alerts, Save channel secret. The SMTP password for ops for Mail is not saved. Save it with Alerts, "
              "Save channel secret.");
    EXPECT_TRUE(model.Message().isNull());
    EXPECT_FALSE(model.IsBusy());
    EXPECT_TRUE(Row(0).Check().has_value()) << "a problem kept the checks from showing";
}

TEST_F(TestProjectTest, AStoreThatRefusesAndASlackChannelWithoutItsAddressGiveTwoSentences) {
    MainViewModel& model = StartedWith({.Store = RefusingStore("Login failed."),
                                        .Alerts = AlertsOf({{.Name = "Chat", .Kind = AlertChannelKind::Slack}})});
    probe_.Open();

    Test(model);

    EXPECT_EQ(windows_.Asked.size(), 1U);

    EXPECT_EQ(model.Error().toStdString(),
              "Something needs a look. The history store Shop on sql01 could not be reached. Login failed. The Slack "
              "webhook address for Chat is not saved. Save it with Alerts, Save channel secret.");
}

TEST_F(TestProjectTest, CancellingThePasswordQuestionTestsNothingAndChangesNothing) {
    MainViewModel& model = StartedWith({.Store = StoreOf(MonitorSignIn::SqlLogin)});
    probe_.Open();
    Await(model.CheckAllAsync());
    const QString before = model.Message();
    ASSERT_FALSE(before.isNull());
    const std::size_t started = probe_.Started().size();
    windows_.Answers.push_back(std::nullopt);

    Test(model);

    EXPECT_EQ(windows_.Asked.size(), 1U);
    EXPECT_EQ(probe_.Started().size(), started) << "a monitor was checked";
    EXPECT_TRUE(sql_->Calls().empty());
    EXPECT_EQ(model.Message(), before);
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(TestProjectTest, AChannelSecretSavedOutsideTheProgramTurnsItsMarkToSaved) {
    const AlertChannel slack{.Name = "Chat", .Kind = AlertChannelKind::Slack};
    MainViewModel& model = StartedWith({.Alerts = AlertsOf({slack, MailChannel("Mail")})});
    ASSERT_FALSE(Channel(0).SecretSaved());
    alertSecrets_.Set(slack, "https://hooks.example.test/chat");
    probe_.Open();

    Test(model);

    EXPECT_TRUE(Channel(0).SecretSaved());
    EXPECT_TRUE(Channel(1).SecretSaved());
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
    EXPECT_FALSE(model.Message().isNull());
}

TEST_F(TestProjectTest, ItsErrorGoesWhenAnotherProjectIsSelected) {
    probe_.Answer("Api", HealthState::Failed);
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Printer")});
    MainViewModel& model = Started();
    probe_.Open();
    Test(model);
    ASSERT_FALSE(model.Error().isNull());

    model.SetSelectedProject(&Entry(1));
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();

    // Coming back does not bring it back either: the test is run again to see it.
    model.SetSelectedProject(&Entry(0));
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(TestProjectTest, AFailingCheckFunctionEndsOnTheErrorLine) {
    probe_.Break("Api");
    MainViewModel& model = StartedWith({});
    probe_.Open();

    Test(model);

    EXPECT_EQ(model.Error(), QStringLiteral("The probe of Api broke."));
    EXPECT_TRUE(model.Message().isNull());
    EXPECT_FALSE(model.IsBusy());
    EXPECT_TRUE(model.Doing().isNull());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
