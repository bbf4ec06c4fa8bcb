#include "monitor/alerts/AlertSender.h"

#include "monitor/MonitorException.h"
#include "monitor/alerts/AlertTesting.h"
#include "core/runtime/CancelSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace wrenhold::monitor::alerts {
namespace {

using namespace std::chrono_literals;
using core::http::testing::Answer;
using core::http::testing::ServerExchange;
using core::http::testing::Spawn;
using core::http::testing::TestHttpServer;
using testing::RecordingMailer;

const AlertChannel Slack{.Name = "ops", .Kind = AlertChannelKind::Slack};
const AlertChannel Teams{.Name = "crew", .Kind = AlertChannelKind::Teams};
const AlertMessage Message{.Title = "Shop: test", .Lines = {{HealthState::Critical, "db down"}}};

TestHttpServer::Handler Answering(std::string answer) {
    return [answer](ServerExchange& exchange) -> boost::asio::awaitable<void> {
        co_await exchange.WriteAsync(answer);
    };
}

class AlertSenderTest : public testing::WebhookFixture {
protected:
    std::shared_ptr<RecordingMailer> mailer_ = std::make_shared<RecordingMailer>();

    // The error of a send that must fail with MonitorException, or "" when it went out.
    std::string ErrorOf(const AlertSender& sender, const AlertChannel& channel, std::optional<std::string> secret,
                        core::CancelToken token = {}) {
        auto sending = Spawn(runtime_, sender.SendAsync(channel, std::move(secret), Message, std::move(token)));
        try {
            sending.get();
            return "";
        } catch (const MonitorException& e) {
            return e.what();
        }
    }
};

TEST_F(AlertSenderTest, SlackAndTeamsPayloadsArePostedAsJsonToTheWebhook) {
    TestHttpServer server(Answering(Answer(200, "OK", "ok")), Leaf());
    const AlertSender sender(mailer_, TrustingTestRoot());
    EXPECT_EQ(ErrorOf(sender, Slack, server.Url("/services/T1/B2/secret")), "");
    EXPECT_EQ(ErrorOf(sender, Teams, server.Url("/workflows/secret")), "");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, "/services/T1/B2/secret");
    EXPECT_EQ(requests[0].Headers.Get("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].Body, R"({"text":"*Shop: test*\ndb down"})");
    EXPECT_EQ(requests[1].Target, "/workflows/secret");
    EXPECT_NE(requests[1].Body.find(R"("text":"db down","wrap":true,"color":"Attention")"), std::string::npos);
}

TEST_F(AlertSenderTest, AnswersOtherThanSuccessBecomeTheChannelsError) {
    const std::string planted = "hunter2-planted-secret";
    struct Case {
        const char* Name;
        std::string Answer;
        std::string Error;  // after "ops's webhook on 127.0.0.1 answered "
    };
    const Case cases[] = {
        {"no content is a success", Answer(204, "No Content", ""), ""},
        {"empty body", Answer(400, "Bad Request", ""), "400 Bad Request."},
        {"no reason phrase", "HTTP/1.1 404 \r\nContent-Length: 0\r\n\r\n", "404 Not Found."},
        {"body trimmed onto one line", Answer(500, "Oops", "  broken\n  again \n"), "500 Oops: broken again"},
        {"long body cut", Answer(400, "Bad Request", std::string(500, 'x')),
         "400 Bad Request: " + std::string(200, 'x') + "\u2026"},
    };
    for (const Case& c : cases) {
        TestHttpServer server(Answering(c.Answer), Leaf());
        const AlertSender sender(mailer_, TrustingTestRoot());
        const std::string expected = c.Error.empty() ? "" : "ops's webhook on 127.0.0.1 answered " + c.Error;
        EXPECT_EQ(ErrorOf(sender, Slack, server.Url("/hook")), expected) << c.Name;
    }
}

TEST_F(AlertSenderTest, SecretInTheWebhooksAnswerIsScrubbedAndTheAddressNeverShown) {
    TestHttpServer server(Answering(Answer(400, "Bad Request", R"({"error":"bad","password":"hunter2-planted"})")),
                          Leaf());
    const AlertSender sender(mailer_, TrustingTestRoot());
    const std::string error = ErrorOf(sender, Slack, server.Url("/services/T1/B2/hook-secret"));
    EXPECT_TRUE(error.starts_with("ops's webhook on 127.0.0.1 answered 400 Bad Request: ")) << error;
    EXPECT_EQ(error.find("hunter2-planted"), std::string::npos) << error;
    EXPECT_EQ(error.find("hook-secret"), std::string::npos) << error;
}

TEST_F(AlertSenderTest, SilentWebhookRunsOutOfTime) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> boost::asio::awaitable<void> { co_await exchange.WaitForCloseAsync(); },
        Leaf());
    const AlertSender sender(mailer_, TrustingTestRoot(), 1s);
    EXPECT_EQ(ErrorOf(sender, Slack, server.Url("/hook")), "ops's webhook on 127.0.0.1 did not answer within 1 second.");
}

TEST_F(AlertSenderTest, CallersCancellationPassesThrough) {
    TestHttpServer server(
        [](ServerExchange& exchange) -> boost::asio::awaitable<void> { co_await exchange.WaitForCloseAsync(); },
        Leaf());
    const AlertSender sender(mailer_, TrustingTestRoot());
    core::CancelSource caller;
    auto sending = Spawn(runtime_, sender.SendAsync(Slack, server.Url("/hook"), Message, caller.Token()));
    ASSERT_TRUE(server.WaitForRequest(1, 10s));
    caller.Cancel();
    core::http::testing::ExpectCanceledBy(sending, caller.Token());
}

TEST_F(AlertSenderTest, UnreachableWebhookNamesTheKindOfFailure) {
    const AlertSender sender(mailer_, TrustingTestRoot());
    {
        // A server whose certificate the sender does not trust.
        TestHttpServer untrusted(Answering(Answer(200, "OK", "")),
                                 root_->Authority().Issue({.CommonName = "127.0.0.1", .DnsNames = {},
                                                    .IpAddresses = {"127.0.0.1"}, .SelfSigned = true}));
        EXPECT_EQ(ErrorOf(sender, Slack, untrusted.Url("/hook")),
                  "Could not reach ops's webhook on 127.0.0.1 (SecureConnectionError).");
        // A server that ends the connection without answering.
        TestHttpServer silent([](ServerExchange& exchange) -> boost::asio::awaitable<void> {
            exchange.CloseAfterwards();
            co_return;
        }, Leaf());
        EXPECT_EQ(ErrorOf(sender, Slack, silent.Url("/hook")),
                  "Could not reach ops's webhook on 127.0.0.1 (ResponseEnded).");
    }
    // A port nothing listens on any more.
    auto closed = std::make_unique<TestHttpServer>(Answering(""), Leaf());
    const std::string address = closed->Url("/hook");
    closed.reset();
    EXPECT_EQ(ErrorOf(sender, Slack, address), "Could not reach ops's webhook on 127.0.0.1 (ConnectionError).");
}

TEST_F(AlertSenderTest, WebhookSecretThatIsNotAnHttpsAddressIsNeverPosted) {
    TestHttpServer server(Answering(Answer(200, "OK", "")));
    const AlertSender sender(mailer_, TrustingTestRoot());
    for (const std::optional<std::string>& secret :
         {std::optional<std::string>(server.Url("/hook")), std::optional<std::string>("not an address"),
          std::optional<std::string>()}) {
        EXPECT_EQ(ErrorOf(sender, Slack, secret), "The Slack webhook address for ops is not an https address. Save it again.");
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AlertSenderTest, MailGoesThroughTheMailerWithSubjectBodyAndPassword) {
    const AlertChannel mail{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test",
                            .User = "alerts"};
    const AlertSender sender(mailer_, TrustingTestRoot());
    EXPECT_EQ(ErrorOf(sender, mail, "pw"), "");
    const auto mails = mailer_->Mails();
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].Password, "pw");
    EXPECT_EQ(mails[0].Subject, "Shop: test");
    EXPECT_TRUE(mails[0].Body.starts_with("Shop: test\r\n\r\ndb down\r\n\r\nSent by Wrenhold SQL Tessmark from "));
}

TEST_F(AlertSenderTest, MailFailureNamesTheServerAndIsScrubbed) {
    const AlertChannel mail{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test"};
    mailer_->FailWith = "535 Authentication failed for password=hunter2-planted";
    const AlertSender sender(mailer_, TrustingTestRoot());
    const std::string error = ErrorOf(sender, mail, std::nullopt);
    EXPECT_TRUE(error.starts_with("smtp.example.test did not take the email: 535 Authentication failed for ")) << error;
    EXPECT_EQ(error.find("hunter2-planted"), std::string::npos) << error;
}

TEST_F(AlertSenderTest, MailGoesThroughTheSmtpMailerWhenNoneIsGiven) {
    const AlertChannel mail{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test",
                            .Security = SmtpSecurity::None, .User = "alerts"};
    const AlertSender sender(runtime_);
    EXPECT_EQ(ErrorOf(sender, mail, "pw"),
              "smtp.example.test did not take the email: the channel signs in, which is only done over an encrypted "
              "connection. Set its security to STARTTLS.");
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
