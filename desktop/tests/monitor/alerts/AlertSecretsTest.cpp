#include "monitor/alerts/AlertSecrets.h"

#include "monitor/MonitorException.h"
#include "core/secrets/SecretBindingFile.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace wrenhold::monitor::alerts {
namespace {

using wrenhold::testing::MemorySecretStore;

AlertChannel Channel(AlertChannelKind kind, std::string name = "Ops") {
    AlertChannel channel{.Name = std::move(name), .Kind = kind};
    if (kind == AlertChannelKind::Email) {
        channel.SmtpServer = "smtp.example.test";
        channel.User = "alerts";
    }
    return channel;
}

class AlertSecretsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> store_ = std::make_shared<MemorySecretStore>();
    AlertSecrets secrets_{store_};
};

TEST_F(AlertSecretsTest, KeyIsThePrefixAndTheTrimmedLowerCasedName) {
    EXPECT_EQ(AlertSecrets::Key("  Ops Team \t"), "monitor-alert:ops team");
    EXPECT_EQ(AlertSecrets::Key("ÄRGER"), "monitor-alert:ärger");
}

TEST_F(AlertSecretsTest, WebhookAddressIsSavedTrimmedAndReadBackUnderTheKey) {
    const AlertChannel channel = Channel(AlertChannelKind::Slack);
    secrets_.Set(channel, "  https://hooks.slack.test/services/T1/B2/xyz \n");
    EXPECT_EQ(store_->All().at("monitor-alert:ops"), "https://hooks.slack.test/services/T1/B2/xyz");
    EXPECT_EQ(secrets_.Get(channel), "https://hooks.slack.test/services/T1/B2/xyz");
    EXPECT_EQ(secrets_.Get(Channel(AlertChannelKind::Slack, "other")), std::nullopt);
}

TEST_F(AlertSecretsTest, SchemeInCapitalsIsAccepted) {
    secrets_.Set(Channel(AlertChannelKind::Teams), "HTTPS://example.webhook.test/workflows/1");
    EXPECT_EQ(store_->All().at("monitor-alert:ops"), "HTTPS://example.webhook.test/workflows/1");
}

TEST_F(AlertSecretsTest, SmtpPasswordKeepsItsSpaces) {
    secrets_.Set(Channel(AlertChannelKind::Email), "  pass word ");
    EXPECT_EQ(store_->All().at("monitor-alert:ops"), "  pass word ");
}

TEST_F(AlertSecretsTest, BlankTextIsRefusedForEveryKind) {
    struct Case {
        AlertChannelKind Kind;
        const char* Message;
    };
    for (const Case& c : {Case{AlertChannelKind::Email, "Give the SMTP password for alerts."},
                          Case{AlertChannelKind::Teams, "Give the Teams webhook address."},
                          Case{AlertChannelKind::Slack, "Give the Slack webhook address."}}) {
        for (const char* blank : {"", "   ", "\t\r\n"}) {
            try {
                secrets_.Set(Channel(c.Kind), blank);
                ADD_FAILURE() << "accepted a blank secret";
            } catch (const MonitorException& e) {
                EXPECT_EQ(std::string(e.what()), c.Message);
            }
        }
    }
    EXPECT_TRUE(store_->All().empty());
}

TEST_F(AlertSecretsTest, WebhookThatIsNotAnAbsoluteHttpsAddressIsRefused) {
    struct Case {
        AlertChannelKind Kind;
        const char* Address;
        const char* Message;
    };
    const char* teams = "A Teams webhook address starts with https://. Copy it from the Teams workflow or connector.";
    const char* slack = "A Slack webhook address starts with https://. Copy it from the Slack app's Incoming Webhooks page.";
    for (const Case& c : {Case{AlertChannelKind::Slack, "http://hooks.slack.test/services/x", slack},
                          Case{AlertChannelKind::Slack, "/services/T1/B2/xyz", slack},
                          Case{AlertChannelKind::Slack, "hooks.slack.test/services/x", slack},
                          Case{AlertChannelKind::Teams, "https:///no-host", teams},
                          Case{AlertChannelKind::Teams, "ftp://example.test/x", teams}}) {
        try {
            secrets_.Set(Channel(c.Kind), c.Address);
            ADD_FAILURE() << "accepted " << c.Address;
        } catch (const MonitorException& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Address;
        }
    }
    EXPECT_TRUE(store_->All().empty());
}

TEST_F(AlertSecretsTest, StoreFailuresPassThrough) {
    store_->MakeUnreachable();
    EXPECT_THROW(secrets_.Set(Channel(AlertChannelKind::Email), "pw"), core::SecureStoreUnavailableException);
}

struct ScopedCase {
    const char* Name;
    AlertChannel Channel;
    const char* Secret;
    const char* Words;
};

void PrintTo(const ScopedCase& c, std::ostream* out) { *out << c.Name; }

// Secrets read for a project through the desktop's record.
class ScopedAlertSecretsTest : public AlertSecretsTest, public ::testing::WithParamInterface<ScopedCase> {
protected:
    [[nodiscard]] AlertSecrets For(const std::string& project) {
        return secrets_.ScopedTo(core::SecretScope{.Bindings = &record_, .Project = project});
    }

    wrenhold::testing::TempFolder folder_;
    core::SecretBindingFile record_{folder_.Path() / core::SecretBindingFile::FileName};
};

TEST_P(ScopedAlertSecretsTest, ASecretIsGivenOnlyToTheProjectAndServerItWasSavedFor) {
    const ScopedCase& c = GetParam();
    For("/a/shop.ondrel.json").Set(c.Channel, c.Secret);
    EXPECT_EQ(For("/a/shop.ondrel.json").Get(c.Channel), c.Secret);

    const std::string refusal = std::string("The ") + c.Words +
                                " for Ops was saved for another project or server; save it again with Save secret... "
                                "to use it here.";
    try {
        static_cast<void>(For("/b/shop.ondrel.json").Get(c.Channel));
        ADD_FAILURE() << "The other project got the secret.";
    } catch (const MonitorException& e) {
        EXPECT_EQ(e.what(), refusal);
    }
    // Unscoped, as the collector reads it, the secret is the channel's as before.
    EXPECT_EQ(secrets_.Get(c.Channel), c.Secret);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ScopedAlertSecretsTest,
    ::testing::Values(ScopedCase{"Email", Channel(AlertChannelKind::Email), " pw ", "SMTP password for alerts"},
                      ScopedCase{"Slack", Channel(AlertChannelKind::Slack), "https://hooks.slack.test/services/x",
                                 "Slack webhook address"},
                      ScopedCase{"Teams", Channel(AlertChannelKind::Teams), "https://hooks.teams.test/workflows/y",
                                 "Teams webhook address"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(AlertSecretsTest, AnSmtpPasswordIsForItsServerAndPortAndAWebhookForItsHost) {
    AlertChannel mail = Channel(AlertChannelKind::Email);
    mail.SmtpServer = " SMTP.Example.TEST ";
    mail.Port = 465;
    EXPECT_EQ(AlertSecrets::Destination(mail, "pw"), "smtp.example.test:465");
    EXPECT_EQ(AlertSecrets::Destination(Channel(AlertChannelKind::Slack), " https://Hooks.Slack.TEST:8443/s/x "),
              "hooks.slack.test");
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
