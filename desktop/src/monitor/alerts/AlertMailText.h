#pragma once

#include "monitor/alerts/AlertMessage.h"

#include <string>
#include <string_view>

namespace wrenhold::monitor::alerts {

// The subject of an alert mail: the message's title on one line. Every line break in it (CR, LF,
// U+0085, U+2028, U+2029) becomes a space, so no outside text can start a header of its own.
[[nodiscard]] std::string MailSubject(const AlertMessage& message);

// The body of an alert mail, every line ending with CR LF, the last one included: the title, an
// empty line, the text of each line (states are not shown), an empty line and who sent it. Line
// breaks inside the texts are written as CR LF too, so the mail holds no bare CR or LF.
[[nodiscard]] std::string MailBody(const AlertMessage& message, std::string_view computerName);

}  // namespace wrenhold::monitor::alerts
