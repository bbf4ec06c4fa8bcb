#include "monitor/alerts/WebhookPayloads.h"

#include "core/json/JsonText.h"

#include <gtest/gtest.h>

namespace wrenhold::monitor::alerts {
namespace {

TEST(WebhookPayloadsTest, TeamsCardHasTheTitleThenOneColouredBlockPerLine) {
    const AlertMessage message{.Title = "Shop: 2 alerts",
                               .Lines = {{HealthState::Warning, "disk \"C\" low"},
                                         {HealthState::Critical, "db down"},
                                         {HealthState::Failed, "probe failed"},
                                         {HealthState::NotAvailable, "n/a"},
                                         {HealthState::Ok, "back"}}};
    EXPECT_EQ(TeamsPayload(message),
              R"({"type":"message","attachments":[{"contentType":"application/vnd.microsoft.card.adaptive",)"
              R"("content":{"$schema":"http://adaptivecards.io/schemas/adaptive-card.json","type":"AdaptiveCard",)"
              R"("version":"1.4","body":[)"
              R"({"type":"TextBlock","text":"Shop: 2 alerts","wrap":true,"weight":"Bolder","size":"Medium"},)"
              R"({"type":"TextBlock","text":"disk \"C\" low","wrap":true,"color":"Warning"},)"
              R"({"type":"TextBlock","text":"db down","wrap":true,"color":"Attention"},)"
              R"({"type":"TextBlock","text":"probe failed","wrap":true,"color":"Good"},)"
              R"({"type":"TextBlock","text":"n/a","wrap":true,"color":"Good"},)"
              R"({"type":"TextBlock","text":"back","wrap":true,"color":"Good"}]}}]})");
}

TEST(WebhookPayloadsTest, SlackTextIsTheBoldEscapedTitleThenTheLines) {
    const AlertMessage message{.Title = "a<b & c>",
                               .Lines = {{HealthState::Critical, "x > y"}, {HealthState::Ok, "line\ttwo"}}};
    EXPECT_EQ(SlackPayload(message), R"({"text":"*a&lt;b &amp; c&gt;*\nx &gt; y\nline\ttwo"})");
}

TEST(WebhookPayloadsTest, SlackMessageWithoutLinesEndsWithTheLineFeed) {
    EXPECT_EQ(SlackPayload(AlertMessage{.Title = "t"}), R"({"text":"*t*\n"})");
}

TEST(WebhookPayloadsTest, SlackEscapeEscapesAmpersandFirst) {
    EXPECT_EQ(SlackEscape("&lt; <&> plain"), "&amp;lt; &lt;&amp;&gt; plain");
    EXPECT_EQ(SlackEscape(""), "");
}

}  // namespace
}  // namespace wrenhold::monitor::alerts
