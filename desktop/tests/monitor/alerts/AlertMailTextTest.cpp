#include "monitor/alerts/AlertMailText.h"

#include <gtest/gtest.h>

namespace wrenhold::monitor::alerts {
namespace {

TEST(AlertMailTextTest, BodyIsTitleLinesAndSenderEachEndingWithCrLf) {
    const AlertMessage message{.Title = "Wrenhold Ondrel, Shop: test",
                               .Lines = {{HealthState::Critical, "db down"}, {HealthState::Ok, "web back"}}};
    EXPECT_EQ(MailBody(message, "host1"),
              "Wrenhold Ondrel, Shop: test\r\n\r\ndb down\r\nweb back\r\n\r\n"
              "Sent by Wrenhold SQL Tessmark from host1.\r\n");
}

TEST(AlertMailTextTest, LineBreaksInsideTextsBecomeCrLfInTheBody) {
    const AlertMessage message{.Title = "t", .Lines = {{HealthState::Ok, "a\nb\rc\r\nd\u2028e"}}};
    EXPECT_EQ(MailBody(message, "h"), "t\r\n\r\na\r\nb\r\nc\r\nd\r\ne\r\n\r\nSent by Wrenhold SQL Tessmark from h.\r\n");
}

TEST(AlertMailTextTest, SubjectNeverCarriesALineBreak) {
    struct Case {
        const char* Title;
        const char* Subject;
    };
    for (const Case& c : {Case{"plain", "plain"},
                          Case{"x\r\nBcc: victim@example.test", "x Bcc: victim@example.test"},
                          Case{"a\nb\rc", "a b c"},
                          Case{"a\u0085b\u2029c", "a b c"},
                          Case{"Grüße", "Grüße"}}) {
        EXPECT_EQ(MailSubject(AlertMessage{.Title = c.Title}), c.Subject);
    }
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
