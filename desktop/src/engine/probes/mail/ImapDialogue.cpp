#include "core/text/Text.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/probes/mail/MailWords.h"
#include "engine/project/OndrelException.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

namespace {

bool GreetsOk(std::string_view line) {
    return line.size() >= 4 && line.starts_with("* ") && text::EqualsIgnoreCase(line.substr(2, 2), "OK");
}

bool OffersStartTls(const MailProbe::Tagged& capability) {
    return std::any_of(capability.Untagged.begin(), capability.Untagged.end(),
                       [](const std::string& line) { return text::ToLower(line).find("starttls") != std::string::npos; });
}

}  // namespace

boost::asio::awaitable<MailProbe::Tagged> MailProbe::TaggedAsync(TextProtocol& protocol, std::string_view tag,
                                                                 std::string_view command, core::CancelToken cancel) {
    const std::string prefix = std::string(tag) + " ";
    co_await protocol.WriteLineAsync(prefix + std::string(command), cancel);
    std::vector<std::string> untagged;
    std::size_t held = 0;
    for (;;) {
        std::optional<std::string> line = co_await protocol.ReadLineAsync(cancel);
        if (!line) {
            throw OndrelException("The server closed the connection.");
        }
        if (line->starts_with(prefix)) {
            const std::string_view rest = std::string_view(*line).substr(prefix.size());
            co_return Tagged{.Ok = rest.size() >= 2 && text::EqualsIgnoreCase(rest.substr(0, 2), "OK"),
                             .Text = NumberedReply::Cut(rest),
                             .Untagged = SharedList<std::string>(std::move(untagged))};
        }
        held += line->size();
        if (held > NumberedReply::MaxReplyBytes) {
            throw OndrelException("The server sent a reply longer than 64 KB, which is not a reply in its protocol.");
        }
        untagged.push_back(std::move(*line));
    }
}

boost::asio::awaitable<MailProbe::Session> MailProbe::ImapAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                const std::optional<std::string>& password,
                                                                core::CancelToken cancel) {
    const std::string server = mail::Endpoint(monitor);
    const std::string greeting = co_await GreetingAsync(protocol, server, &GreetsOk, "* OK", cancel);

    if (!protocol.Secure() && monitor.Security != OndrelSecurity::None) {
        const Tagged capability = co_await TaggedAsync(protocol, "a1", "CAPABILITY", cancel);
        const bool offered = OffersStartTls(capability);
        if (monitor.Security == OndrelSecurity::StartTls && !offered) {
            throw OndrelException(server + " does not offer STARTTLS.");
        }
        if (offered) {
            const Tagged upgrade = co_await TaggedAsync(protocol, "a2", "STARTTLS", cancel);
            if (!upgrade.Ok) {
                throw OndrelException(server + " refused STARTTLS: " + upgrade.Text + ".");
            }
            co_await protocol.SecureAsync(cancel);
        }
    }

    if (monitor.User) {
        RequireSecure(protocol, monitor);
        const Tagged signIn =
            co_await TaggedAsync(protocol, "a3", "LOGIN " + Quote(*monitor.User) + " " + Quote(password.value_or("")), cancel);
        if (!signIn.Ok) {
            throw OndrelException(server + " refused the password for " + *monitor.User + ": " + signIn.Text + ".");
        }
    }

    co_await protocol.WriteLineAsync("a4 LOGOUT", cancel);
    const std::string_view words = greeting.size() > 5 ? std::string_view(greeting).substr(5) : std::string_view();
    co_return Session{.Greeting = NumberedReply::Cut(text::Trim(words))};
}

}  // namespace wrenhold::ondrel
