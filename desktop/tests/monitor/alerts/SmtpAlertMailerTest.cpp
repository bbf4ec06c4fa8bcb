#include "monitor/alerts/SmtpAlertMailer.h"

#include "core/http/HttpTesting.h"
#include "core/runtime/Runtime.h"
#include "core/text/Base64.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

// Runs inside desktop/tests/peers/smtp-peer.py, which starts the SMTP servers these tests talk to.
namespace wrenhold::monitor::alerts {
namespace {

using core::http::testing::Spawn;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::int32_t Port(const char* name) { return std::stoi(Env(name)); }

std::string Base64(std::string_view text) {
    return core::ToBase64(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

class SmtpAlertMailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("WRENHOLD_SMTP_MAILS").empty()) << "run through desktop/tests/peers/smtp-peer.py";
        for (const auto& entry : std::filesystem::directory_iterator(Mails())) {
            std::filesystem::remove(entry.path());
        }
    }

    static std::filesystem::path Mails() { return Env("WRENHOLD_SMTP_MAILS"); }

    static AlertChannel StartTls() {
        return AlertChannel{.Name = "mail", .Kind = AlertChannelKind::Email, .SmtpServer = "127.0.0.1",
                            .Port = Port("WRENHOLD_SMTP_STARTTLS_PORT"), .Security = SmtpSecurity::StartTls,
                            .From = "Wrenhold Alerts <alerts@example.test>",
                            .To = std::vector<std::string>{"a@example.test, \"Desk, Ops\" <b@example.test>", "c@example.test"},
                            .User = "alerts"};
    }
    static AlertChannel Plain() {
        AlertChannel channel = StartTls();
        channel.Port = Port("WRENHOLD_SMTP_PLAIN_PORT");
        channel.Security = SmtpSecurity::None;
        channel.User = std::nullopt;
        return channel;
    }

    // Sends and gives the failure's words, or "" when the server took the mail.
    std::string Send(SmtpAlertMailer& mailer, const AlertChannel& channel, std::optional<std::string> password,
                     std::string subject = "Shop: test", std::string body = "Shop: test\r\n\r\ndb down\r\n") {
        try {
            Spawn(runtime_, mailer.SendAsync(channel, std::move(password), std::move(subject), std::move(body), {})).get();
            return "";
        } catch (const AlertMailException& e) {
            return e.what();
        }
    }

    // The mails the servers took, each as its envelope lines, an empty line and its content.
    static std::vector<std::string> Taken() {
        std::vector<std::string> mails;
        for (const auto& entry : std::filesystem::directory_iterator(Mails())) {
            std::ostringstream text;
            text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            mails.push_back(text.str());
        }
        return mails;
    }

    core::Runtime runtime_;
    SmtpAlertMailer trusting_{runtime_, Env("WRENHOLD_SMTP_CA")};
};

TEST_F(SmtpAlertMailerTest, StartTlsSignsInAndSendsAsciiMailIn7Bit) {
    ASSERT_EQ(Send(trusting_, StartTls(), " s3cret pw "), "");
    const auto mails = Taken();
    ASSERT_EQ(mails.size(), 1U);
    const std::string& mail = mails[0];
    EXPECT_TRUE(mail.starts_with("MAIL FROM:alerts@example.test\r\nRCPT TO:a@example.test\r\n"
                                 "RCPT TO:b@example.test\r\nRCPT TO:c@example.test\r\n\r\n")) << mail;
    EXPECT_NE(mail.find("From: \"Wrenhold Alerts\" <alerts@example.test>\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("To: a@example.test, \"Desk, Ops\" <b@example.test>, c@example.test\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Subject: Shop: test\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Content-Transfer-Encoding: 7bit\r\n\r\nShop: test\r\n\r\ndb down\r\n"), std::string::npos);
}

TEST_F(SmtpAlertMailerTest, ACaFileThatCannotBeReadFailsTheMailWithItsName) {
    const std::filesystem::path missing = Mails() / "no-such-ca.pem";
    SmtpAlertMailer mailer{runtime_, missing};
    EXPECT_EQ(Send(mailer, StartTls(), "pw"), "The CA file \"" + missing.string() +
                                                  "\" could not be read: it does not exist. Check that it exists and holds PEM certificates.");
    EXPECT_TRUE(Taken().empty());
}

TEST_F(SmtpAlertMailerTest, DisplayNamesWithQuotesAndBackslashesArriveEscaped) {
    AlertChannel channel = Plain();
    channel.From = R"(Ops "night" \ desk <alerts@example.test>)";
    channel.To = std::vector<std::string>{R"("Desk \", Ops" <b@example.test>, c@example.test)"};

    ASSERT_EQ(Send(trusting_, channel, std::nullopt), "");

    const auto mails = Taken();
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_TRUE(mails[0].starts_with("MAIL FROM:alerts@example.test\r\nRCPT TO:b@example.test\r\n"
                                     "RCPT TO:c@example.test\r\n\r\n"))
        << mails[0];
    EXPECT_NE(mails[0].find("From: \"Ops \\\"night\\\" \\\\ desk\" <alerts@example.test>\r\n"), std::string::npos)
        << mails[0];
    EXPECT_NE(mails[0].find("To: \"Desk \\\", Ops\" <b@example.test>, c@example.test\r\n"), std::string::npos)
        << mails[0];
}

TEST_F(SmtpAlertMailerTest, NonAsciiTextGoesAsUtf8WithABase64Body) {
    const std::string body = "Gr\u00fc\u00dfe\r\n";
    ASSERT_EQ(Send(trusting_, StartTls(), " s3cret pw ", "Shop: test", body), "");
    const auto mails = Taken();
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_NE(mails[0].find("Subject: =?UTF-8?B?" + Base64("Shop: test") + "?=\r\n"), std::string::npos) << mails[0];
    EXPECT_NE(mails[0].find("charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(body) + "\r\n"),
              std::string::npos)
        << mails[0];
}

TEST_F(SmtpAlertMailerTest, RefusalsAndBrokenConnectionsFailTheMail) {
    SmtpAlertMailer untrusting(runtime_);
    AlertChannel noStartTls = StartTls();
    noStartTls.Port = Port("WRENHOLD_SMTP_PLAIN_PORT");
    noStartTls.User = std::nullopt;
    struct Case {
        const char* Name;
        SmtpAlertMailer& Mailer;
        AlertChannel Channel;
        std::optional<std::string> Password;
        const char* Words;  // what curl's words for the failure hold
    };
    const Case cases[] = {
        {"wrong password", trusting_, StartTls(), "s3cret pw", "Login denied"},
        {"certificate not trusted", untrusting, StartTls(), " s3cret pw ", "certificate"},
        {"server without STARTTLS", trusting_, noStartTls, std::nullopt, "STARTTLS not supported"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(Send(c.Mailer, c.Channel, c.Password), ::testing::HasSubstr(c.Words)) << c.Name;
    }
    EXPECT_TRUE(Taken().empty());
}

TEST_F(SmtpAlertMailerTest, SilentServerRunsOutOfTime) {
    // A socket that listens but never answers: the connection is made and no greeting comes.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    AlertChannel channel = Plain();
    channel.Port = silent.local_endpoint().port();
    SmtpAlertMailer impatient(runtime_, std::nullopt, std::chrono::milliseconds(300));
    EXPECT_THAT(Send(impatient, channel, std::nullopt), ::testing::HasSubstr("timed out"));
}

TEST_F(SmtpAlertMailerTest, UnencryptedServerTakesMailWithoutSignIn) {
    ASSERT_EQ(Send(trusting_, Plain(), std::nullopt), "");
    EXPECT_EQ(Taken().size(), 1U);
}

TEST_F(SmtpAlertMailerTest, SignInIsNeverSentUnencrypted) {
    AlertChannel channel = Plain();
    channel.User = "alerts";
    EXPECT_EQ(Send(trusting_, channel, " s3cret pw "),
              "the channel signs in, which is only done over an encrypted connection. Set its security to STARTTLS.");
    EXPECT_TRUE(Taken().empty());
}

TEST_F(SmtpAlertMailerTest, AddressesAndServerNamesThatDoNotParseFailBeforeConnecting) {
    for (const char* from : {"not an address", "x@example.test\r\nBcc: victim@example.test", "Name <broken"}) {
        AlertChannel channel = Plain();
        channel.From = from;
        EXPECT_THAT(Send(trusting_, channel, std::nullopt), ::testing::HasSubstr("is not a mail address.")) << from;
    }
    for (const char* server : {"", "evil.test/path", "user@127.0.0.1", "127.0.0.1\r\nQUIT"}) {
        AlertChannel channel = Plain();
        channel.SmtpServer = server;
        EXPECT_EQ(Send(trusting_, channel, std::nullopt), "the server's name is not a host name or IP address.") << server;
    }
    EXPECT_TRUE(Taken().empty());
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
