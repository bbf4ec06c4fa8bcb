#pragma once

#include "monitor/alerts/AlertMessage.h"

#include <string>
#include <string_view>

namespace wrenhold::monitor::alerts {

// The JSON bodies posted to the webhook channels, written compactly as UTF-8.

// An Adaptive Card message for a Teams webhook: the title in bold, then one text block per line,
// coloured by its state.
[[nodiscard]] std::string TeamsPayload(const AlertMessage& message);

// {"text": ...} for a Slack webhook: the title in bold on the first line, then one line per line.
[[nodiscard]] std::string SlackPayload(const AlertMessage& message);

// The text with Slack's three control characters escaped ("&" first, so nothing is escaped twice).
[[nodiscard]] std::string SlackEscape(std::string_view text);

}  // namespace wrenhold::monitor::alerts
