#include "monitor/alerts/AlertMailText.h"

#include "core/text/Text.h"

namespace wrenhold::monitor::alerts {

namespace {

constexpr std::string_view CrLf = "\r\n";

bool IsLineBreak(char32_t c) noexcept {
    return c == U'\r' || c == U'\n' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// The text with each line break replaced by `replacement`; CR LF counts as one break.
void AppendReplacingBreaks(std::string& out, std::string_view text, std::string_view replacement) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        const char32_t c = text::NextCodePoint(text, offset);
        if (!IsLineBreak(c)) {
            text::AppendUtf8(out, c);
            continue;
        }
        if (c == U'\r' && offset < text.size() && text[offset] == '\n') {
            ++offset;
        }
        out += replacement;
    }
}

}  // namespace

std::string MailSubject(const AlertMessage& message) {
    std::string subject;
    AppendReplacingBreaks(subject, message.Title, " ");
    return subject;
}

std::string MailBody(const AlertMessage& message, std::string_view computerName) {
    std::string body;
    AppendReplacingBreaks(body, message.Title, CrLf);
    body += CrLf;
    body += CrLf;
    for (const AlertLine& line : message.Lines) {
        AppendReplacingBreaks(body, line.Text, CrLf);
        body += CrLf;
    }
    body += CrLf;
    body += "Sent by Wrenhold SQL Tessmark from ";
    AppendReplacingBreaks(body, computerName, " ");
    body += ".";
    body += CrLf;
    return body;
}

}  // namespace wrenhold::monitor::alerts
