#include "monitor/alerts/AlertMailComposer.h"

#include "monitor/alerts/IAlertMailer.h"
#include "core/text/Base64.h"
#include "core/text/Text.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace wrenhold::monitor::alerts {

namespace {

constexpr std::string_view CrLf = "\r\n";

bool IsAscii(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool HasControl(std::string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// An RFC 2047 encoded word for a header value that is not ASCII.
std::string EncodedWord(std::string_view text) {
    return "=?UTF-8?B?" + core::ToBase64(text) + "?=";
}

[[noreturn]] void NotAnAddress(std::string_view text) {
    throw AlertMailException(fmt::format("\"{}\" is not a mail address.", text));
}

// A bare address: local part, "@", domain; nothing a header or the SMTP envelope would read as
// more than the one address.
bool IsAddress(std::string_view address) noexcept {
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) {
        return false;
    }
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == '(' || c == ')' || c == ',' || c == ';' ||
               c == ':' || c == '\\' || c == '"' || c == '[' || c == ']';
    });
}

// The text of a quoted display name: a backslash stands before a character that is taken as it is,
// so that "Ops \"night\"" names Ops "night" (the header writes the escapes again).
std::string Unquoted(std::string_view quoted) {
    std::string name;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
        name += quoted[i];
    }
    return name;
}

}  // namespace

MailAddress ParseMailAddress(std::string_view text) {
    const std::string_view trimmed = text::Trim(text);
    if (HasControl(trimmed) || text::FirstInvalidUtf8(trimmed)) {
        NotAnAddress(text::ToValidUtf8(trimmed));
    }
    const std::size_t open = trimmed.rfind('<');
    if (open == std::string_view::npos) {
        if (!IsAddress(trimmed)) NotAnAddress(trimmed);
        return {std::string(trimmed), std::string(trimmed)};
    }
    if (trimmed.back() != '>') NotAnAddress(trimmed);
    const std::string_view address = trimmed.substr(open + 1, trimmed.size() - open - 2);
    if (!IsAddress(address)) NotAnAddress(trimmed);
    std::string name(text::Trim(trimmed.substr(0, open)));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = Unquoted(std::string_view(name).substr(1, name.size() - 2));
    }
    if (name.empty()) {
        return {std::string(address), std::string(address)};
    }
    std::string header;
    if (IsAscii(name)) {
        header = "\"";
        for (const char c : name) {
            if (c == '"' || c == '\\') header += '\\';
            header += c;
        }
        header += "\"";
    } else {
        header = EncodedWord(name);
    }
    return {header + " <" + std::string(address) + ">", std::string(address)};
}

std::vector<MailAddress> ParseMailAddressList(std::string_view text) {
    std::vector<MailAddress> addresses;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (quoted && i + 1 < text.size() && text[i] == '\\') {
            ++i;  // an escaped character, a quote too, stays inside the quoted name
            continue;
        }
        if (i < text.size() && text[i] == '"') quoted = !quoted;
        if (i == text.size() || (text[i] == ',' && !quoted)) {
            const std::string_view piece = text.substr(start, i - start);
            if (!text::IsBlank(piece)) addresses.push_back(ParseMailAddress(piece));
            start = i + 1;
        }
    }
    if (addresses.empty()) NotAnAddress(text);
    return addresses;
}

std::string ComposeMail(const MailAddress& from, const std::vector<MailAddress>& to, std::string_view subject,
                        std::string_view body) {
    const bool ascii = IsAscii(subject) && IsAscii(body);
    std::string mail;
    mail += "From: " + from.Header + std::string(CrLf);
    mail += "To: ";
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (i > 0) mail += ", ";
        mail += to[i].Header;
    }
    mail += CrLf;
    mail += "Subject: " + (ascii ? std::string(subject) : EncodedWord(subject)) + std::string(CrLf);
    mail += fmt::format("Date: {:%a, %d %b %Y %H:%M:%S} +0000", std::chrono::floor<std::chrono::seconds>(
                                                                     std::chrono::system_clock::now()));
    mail += CrLf;
    mail += "MIME-Version: 1.0\r\n";
    if (ascii) {
        mail += "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
        mail += body;
        return mail;
    }
    mail += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const std::string encoded = core::ToBase64(body);
    // Lines of base64 are at most 76 characters long.
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        mail += encoded.substr(at, 76);
        mail += CrLf;
    }
    return mail;
}

}  // namespace wrenhold::monitor::alerts
