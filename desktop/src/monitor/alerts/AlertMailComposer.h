#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::monitor::alerts {

// A mail address as a header writes it, and the bare address the SMTP envelope takes.
struct MailAddress {
    std::string Header;    // "Ops Desk <ops@example.test>" or "ops@example.test"
    std::string Envelope;  // "ops@example.test"
};

// One address, bare or as "display name <address>". Throws AlertMailException for text that is not
// one address; a line break or control character is never accepted, so no value can add a header.
[[nodiscard]] MailAddress ParseMailAddress(std::string_view text);

// One or more addresses separated by commas (commas inside a quoted display name do not count).
[[nodiscard]] std::vector<MailAddress> ParseMailAddressList(std::string_view text);

// The whole message in Internet message format with CR LF line breaks: From, To, Subject, Date,
// MIME-Version, the content type and transfer encoding, an empty line and the body. When the
// subject and body are ASCII both go as they are, the body in 7-bit; otherwise both as UTF-8, the
// subject as an RFC 2047 encoded word and the body in base64. The subject must hold no line break.
[[nodiscard]] std::string ComposeMail(const MailAddress& from, const std::vector<MailAddress>& to,
                                      std::string_view subject, std::string_view body);

}  // namespace wrenhold::monitor::alerts
