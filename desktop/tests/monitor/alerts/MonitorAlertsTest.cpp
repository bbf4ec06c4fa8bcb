#include "monitor/alerts/MonitorAlerts.h"

#include "monitor/alerts/AlertTesting.h"
#include "support/MemorySecretStore.h"
#include "core/runtime/CancelSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace wrenhold::monitor::alerts {
namespace {

using namespace std::chrono_literals;
using core::http::testing::Answer;
using core::http::testing::ServerExchange;
using core::http::testing::Spawn;
using core::http::testing::TestHttpServer;
using wrenhold::testing::MemorySecretStore;
using testing::RecordingMailer;

// A store whose reads fail as a broken keyring's do.
class FailingSecretStore final : public core::ISecretStore {
public:
    std::optional<std::string> Get(std::string_view, const core::CancelToken& = {}) override {
        throw std::runtime_error("The keyring is broken.");
    }
    void Set(std::string_view, std::string_view, const core::CancelToken& = {}) override {}
    bool Remove(std::string_view, const core::CancelToken& = {}) override { return false; }
};

const AlertChannel Slack{.Name = "ops", .Kind = AlertChannelKind::Slack};

class MonitorAlertsTest : public testing::WebhookFixture {
protected:
    std::shared_ptr<MemorySecretStore> store_ = std::make_shared<MemorySecretStore>();
    std::shared_ptr<RecordingMailer> mailer_ = std::make_shared<RecordingMailer>();

    MonitorAlerts Alerts(std::shared_ptr<core::ISecretStore> store, std::optional<std::string> service = std::nullopt) {
        return MonitorAlerts("Shop", "shop.ondrel.json", "Wrenhold Ondrel", "wrenhold ondrel secret", AlertSettings{},
                             std::make_shared<AlertSecrets>(std::move(store)),
                             std::make_shared<AlertSender>(mailer_, TrustingTestRoot()), std::move(service),
                             AlertTracker(AlertSettings{}));
    }
    MonitorAlerts Alerts(std::optional<std::string> service = std::nullopt) { return Alerts(store_, std::move(service)); }

    AlertDelivery Test(const MonitorAlerts& alerts, const AlertChannel& channel, core::CancelToken token = {}) {
        return Spawn(runtime_, alerts.TestAsync(channel, std::move(token))).get();
    }
};

TEST_F(MonitorAlertsTest, SlackTestPostsTheBoldTitleAndTheTestLine) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> boost::asio::awaitable<void> {
            co_await exchange.WriteAsync(Answer(200, "OK", "ok"));
        },
        Leaf());
    const MonitorAlerts alerts = Alerts();
    AlertSecrets(store_).Set(Slack, server.Url("/services/T1/B2/x"));
    EXPECT_EQ(Test(alerts, Slack), (AlertDelivery{.Channel = "ops", .Alerts = 1, .Error = std::nullopt}));
    ASSERT_EQ(server.Requests().size(), 1U);
    EXPECT_EQ(server.Requests()[0].Body,
              R"({"text":"*Wrenhold Ondrel, Shop: test*\nThis is a test from Wrenhold Ondrel. Alerts for Shop will come here."})");
}

TEST_F(MonitorAlertsTest, WebhookFailureBecomesTheDeliverysError) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> boost::asio::awaitable<void> {
            co_await exchange.WriteAsync(Answer(400, "Bad Request", ""));
        },
        Leaf());
    const MonitorAlerts alerts = Alerts();
    AlertSecrets(store_).Set(Slack, server.Url("/hook"));
    EXPECT_EQ(Test(alerts, Slack).Error, "ops's webhook on 127.0.0.1 answered 400 Bad Request.");
}

TEST_F(MonitorAlertsTest, MissingSecretNamesTheCommandThatSavesIt) {
    struct Case {
        AlertChannel Channel;
        std::optional<std::string> Service;
        std::string Error;
    };
    const Case cases[] = {
        {Slack, std::nullopt,
         R"(The Slack webhook address for ops is not saved. Save it with: wrenhold ondrel secret --project shop.ondrel.json --channel "ops")"},
        {Slack, "Ondrel-Shop",
         R"(The Slack webhook address for ops is not saved. Save it with: wrenhold ondrel secret --service Ondrel-Shop --project shop.ondrel.json --channel "ops")"},
        {AlertChannel{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test", .User = "alerts"},
         std::nullopt,
         R"(The SMTP password for alerts for mail is not saved. Save it with: wrenhold ondrel secret --project shop.ondrel.json --channel "mail")"},
        // A name the shell would expand between double quotes is put in single quotes.
        {AlertChannel{.Name = "a$b\"c", .Kind = AlertChannelKind::Teams}, std::nullopt,
         R"(The Teams webhook address for a$b"c is not saved. Save it with: wrenhold ondrel secret --project shop.ondrel.json --channel 'a$b"c')"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Test(Alerts(c.Service), c.Channel),
                  (AlertDelivery{.Channel = c.Channel.Name, .Alerts = 1, .Error = c.Error}));
    }
    EXPECT_TRUE(mailer_->Mails().empty());
}

TEST_F(MonitorAlertsTest, SecretThatCannotBeReadIsTheDeliverysError) {
    EXPECT_EQ(Test(Alerts(std::make_shared<FailingSecretStore>()), Slack).Error,
              "Could not read the Slack webhook address for ops: The keyring is broken.");
}

TEST_F(MonitorAlertsTest, MailWithoutUserSendsWithoutReadingASecret) {
    const AlertChannel mail{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test"};
    const AlertDelivery delivery = Test(Alerts(std::make_shared<FailingSecretStore>()), mail);
    EXPECT_EQ(delivery.Error, std::nullopt);
    const auto mails = mailer_->Mails();
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].Password, std::nullopt);
    EXPECT_EQ(mails[0].Subject, "Wrenhold Ondrel, Shop: test");
}

TEST_F(MonitorAlertsTest, MailRefusalBecomesTheDeliverysError) {
    const AlertChannel mail{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test"};
    mailer_->FailWith = "550 mailbox unavailable";
    const MonitorAlerts alerts = Alerts();
    const AlertMessage message{.Title = "t", .Lines = {}};
    EXPECT_EQ(Spawn(runtime_, alerts.DeliverAsync(mail, message, 3, {})).get(),
              (AlertDelivery{.Channel = "mail", .Alerts = 3,
                             .Error = "smtp.example.test did not take the email: 550 mailbox unavailable"}));
}

TEST_F(MonitorAlertsTest, CallersCancellationIsNeverADelivery) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> boost::asio::awaitable<void> { co_await exchange.WaitForCloseAsync(); },
        Leaf());
    const MonitorAlerts alerts = Alerts();
    AlertSecrets(store_).Set(Slack, server.Url("/hook"));
    core::CancelSource caller;
    auto testing = Spawn(runtime_, alerts.TestAsync(Slack, caller.Token()));
    ASSERT_TRUE(server.WaitForRequest(1, 10s));
    caller.Cancel();
    core::http::testing::ExpectCanceledBy(testing, caller.Token());
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
