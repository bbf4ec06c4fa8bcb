#include "monitor/alerts/AlertMailComposer.h"

#include "monitor/alerts/IAlertMailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::monitor::alerts {
namespace {

// The header a display name is written with: quoted, with a backslash before each quote and
// backslash in it, so that a mail program shows the name as it was given and never reads part of
// it as a further address.
TEST(AlertMailComposerTest, ADisplayNameIsQuotedWithItsQuotesAndBackslashesEscaped) {
    const struct {
        const char* Given;
        const char* Header;
        const char* Envelope;
    } cases[] = {
        {"Wrenhold Alerts <alerts@example.test>", R"("Wrenhold Alerts" <alerts@example.test>)", "alerts@example.test"},
        {R"(Ops "night" desk <ops@example.test>)", R"("Ops \"night\" desk" <ops@example.test>)", "ops@example.test"},
        {R"(DOMAIN\ops <ops@example.test>)", R"("DOMAIN\\ops" <ops@example.test>)", "ops@example.test"},
        {R"(a\" <x@y.test>, "b" <evil@example.test>)", R"("a\\\" <x@y.test>, \"b\"" <evil@example.test>)", "evil@example.test"},
        // Written quoted, the name's own escapes are read first and written again.
        {R"("Ops \"night\" desk" <ops@example.test>)", R"("Ops \"night\" desk" <ops@example.test>)", "ops@example.test"},
        {R"("DOMAIN\\ops" <ops@example.test>)", R"("DOMAIN\\ops" <ops@example.test>)", "ops@example.test"},
        {R"("Desk, Ops" <b@example.test>)", R"("Desk, Ops" <b@example.test>)", "b@example.test"},
        {"ops@example.test", "ops@example.test", "ops@example.test"},
        {"<ops@example.test>", "ops@example.test", "ops@example.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        const MailAddress address = ParseMailAddress(c.Given);
        EXPECT_EQ(address.Header, c.Header);
        EXPECT_EQ(address.Envelope, c.Envelope);
    }
}

TEST(AlertMailComposerTest, TheFromAndToHeadersCarryTheEscapedNames) {
    const std::vector<MailAddress> to = ParseMailAddressList(R"("Ops \"night\", desk" <ops@example.test>, b@example.test)");
    ASSERT_EQ(to.size(), 2U);

    const std::string mail =
        ComposeMail(ParseMailAddress(R"(Alerts \ "Shop" <alerts@example.test>)"), to, "Shop: test", "Body\r\n");

    EXPECT_TRUE(mail.starts_with("From: \"Alerts \\\\ \\\"Shop\\\"\" <alerts@example.test>\r\n"
                                 "To: \"Ops \\\"night\\\", desk\" <ops@example.test>, b@example.test\r\n"))
        << mail;
    EXPECT_EQ(to[0].Envelope, "ops@example.test");
    EXPECT_EQ(to[1].Envelope, "b@example.test");
}

TEST(AlertMailComposerTest, AnEscapedQuoteDoesNotEndAQuotedNameInAList) {
    const std::vector<MailAddress> to =
        ParseMailAddressList(R"("Desk \", Ops" <a@example.test>, "Back\\" <b@example.test>, c@example.test)");

    std::vector<std::string> envelopes;
    for (const MailAddress& address : to) envelopes.push_back(address.Envelope);
    EXPECT_EQ(envelopes, (std::vector<std::string>{"a@example.test", "b@example.test", "c@example.test"}));
    ASSERT_EQ(to.size(), 3U);
    EXPECT_EQ(to[0].Header, R"("Desk \", Ops" <a@example.test>)");
    EXPECT_EQ(to[1].Header, R"("Back\\" <b@example.test>)");
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
