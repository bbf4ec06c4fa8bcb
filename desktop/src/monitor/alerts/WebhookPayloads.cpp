#include "monitor/alerts/WebhookPayloads.h"

#include "core/json/JsonText.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace wrenhold::monitor::alerts {

namespace {

constexpr std::string_view AdaptiveCardSchema = "http://adaptivecards.io/schemas/adaptive-card.json";

// Teams' named colour for a line: only warnings and critical lines stand out.
std::string_view ColourOf(HealthState state) {
    switch (state) {
        case HealthState::Warning:
            return "Warning";
        case HealthState::Critical:
            return "Attention";
        default:
            return "Good";
    }
}

boost::json::object TextBlock(std::string_view text) {
    return boost::json::object{{"type", "TextBlock"}, {"text", text}, {"wrap", true}};
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string TeamsPayload(const AlertMessage& message) {
    boost::json::array body;
    boost::json::object title = TextBlock(message.Title);
    title["weight"] = "Bolder";
    title["size"] = "Medium";
    body.emplace_back(std::move(title));
    for (const AlertLine& line : message.Lines) {
        boost::json::object block = TextBlock(line.Text);
        block["color"] = ColourOf(line.State);
        body.emplace_back(std::move(block));
    }
    boost::json::object card{{"$schema", AdaptiveCardSchema}, {"type", "AdaptiveCard"}, {"version", "1.4"}};
    card["body"] = std::move(body);
    boost::json::object attachment{{"contentType", "application/vnd.microsoft.card.adaptive"}};
    attachment["content"] = std::move(card);
    boost::json::object payload{{"type", "message"}};
    payload["attachments"] = boost::json::array{std::move(attachment)};
    return core::WriteCompactJson(payload);
}

std::string SlackPayload(const AlertMessage& message) {
    std::string text = "*" + SlackEscape(message.Title) + "*\n";
    bool first = true;
    for (const AlertLine& line : message.Lines) {
        if (!first) {
            text += '\n';
        }
        first = false;
        text += SlackEscape(line.Text);
    }
    return core::WriteCompactJson(boost::json::object{{"text", text}});
}

std::string SlackEscape(std::string_view text) {
    std::string escaped(text);
    ReplaceAll(escaped, "&", "&amp;");
    ReplaceAll(escaped, "<", "&lt;");
    ReplaceAll(escaped, ">", "&gt;");
    return escaped;
}

}  // namespace wrenhold::monitor::alerts
