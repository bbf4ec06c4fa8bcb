#include "engine/probes/mail/MailWords.h"

#include "core/diagnostics/SecretScrubber.h"
#include "core/text/Base64.h"
#include "engine/probes/line/LineFailures.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelException.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wrenhold::ondrel::mail {

namespace {

using core::diagnostics::SecretScrubber;

bool HoldsLineEnd(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HoldsNonAscii(std::string_view value) {
    return std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

ProbeResult Down(std::string summary, std::string error) {
    return ProbeResult{.Up = false, .Summary = std::move(summary), .Error = std::move(error)};
}

void ReplaceAll(std::string& text, std::string_view secret) {
    if (secret.empty()) {
        return;
    }
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
}

}  // namespace

std::string Endpoint(const OndrelMonitor& monitor) { return monitor.Address + ":" + std::to_string(monitor.Port); }

std::string SaslPlain(std::string_view user, std::string_view password) {
    std::string plain;
    plain.reserve(user.size() + password.size() + 2);
    plain.append(1, '\0').append(user).append(1, '\0').append(password);
    return core::ToBase64(plain);
}

std::optional<std::string> Unsendable(const OndrelMonitor& monitor, const std::optional<std::string>& password) {
    const std::string server = Endpoint(monitor);
    if (monitor.User && HoldsLineEnd(*monitor.User)) {
        return "The user for " + server +
               " holds a line break or NUL character, so nothing was sent. Remove it from the monitor's \"user\".";
    }
    if (password && HoldsLineEnd(*password)) {
        return "The saved password for " + server +
               " holds a line break or NUL character, so nothing was sent. Save the password again without it.";
    }
    if (monitor.To && HoldsLineEnd(*monitor.To)) {
        return "The recipient for " + server +
               " holds a line break or NUL character, so nothing was sent. Remove it from the monitor's \"to\".";
    }
    // IMAP's quoted strings carry 7-bit characters only; a literal would, but servers differ in how
    // they read its bytes, so such a sign-in is refused rather than sent in a form the server may
    // misread.
    if (monitor.Protocol == "imap" && ((monitor.User && HoldsNonAscii(*monitor.User)) || (password && HoldsNonAscii(*password)))) {
        return "The user or saved password for " + server +
               " holds characters outside ASCII, which IMAP's sign-in cannot carry, so nothing was sent. Use a user "
               "and password of ASCII characters for this check.";
    }
    return std::nullopt;
}

std::optional<ProbeResult> DownResult(const OndrelMonitor& monitor, const std::exception_ptr& failure) {
    const std::string server = Endpoint(monitor);
    try {
        std::rethrow_exception(failure);
    } catch (const LineConnectException& error) {
        return Down("Could not connect to " + server + ". " + UrlProbe::Reason(error.what()),
                    error.what());
    } catch (const LineTlsException& error) {
        std::string reason = UrlProbe::Reason(error.what());
        return Down("The TLS handshake with " + server + " failed. " + reason, reason);
    } catch (const LineBrokenException& error) {
        std::string reason = UrlProbe::Reason(error.what());
        return Down(server + " closed the connection. " + reason, reason);
    } catch (const OndrelException& error) {
        return Down(error.what(), error.what());
    } catch (...) {
        return std::nullopt;
    }
}

ProbeResult Concealed(ProbeResult result, const OndrelMonitor& monitor, const std::optional<std::string>& password) {
    std::vector<std::string> forms;
    if (password) {
        // The longer forms first, as they may hold the password itself.
        forms.push_back(SaslPlain(monitor.User.value_or(std::string()), *password));
        forms.push_back(MailProbe::Quote(*password));
        forms.push_back(*password);
    }
    auto hide = [&forms](std::string text) {
        for (const std::string& form : forms) {
            ReplaceAll(text, form);
        }
        return SecretScrubber::Scrub(text);
    };
    result.Summary = hide(std::move(result.Summary));
    if (result.Error) {
        result.Error = hide(std::move(*result.Error));
    }
    if (result.Details) {
        std::vector<CheckDetail> details;
        for (const CheckDetail& detail : *result.Details) {
            std::optional<std::string> value;
            if (detail.Value) value = hide(*detail.Value);
            details.push_back(CheckDetail{.Name = detail.Name, .Value = std::move(value)});
        }
        result.Details = SharedList<CheckDetail>(std::move(details));
    }
    return result;
}

}  // namespace wrenhold::ondrel::mail
