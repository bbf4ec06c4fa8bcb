#include "core/text/Text.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/probes/mail/MailWords.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {

namespace {

bool Positive(std::string_view line) {
    return line.size() >= 3 && line.front() == '+' && text::EqualsIgnoreCase(line.substr(1, 2), "OK");
}

// One command and its one-line answer; a connection that ended answers with an empty line.
boost::asio::awaitable<std::string> AskAsync(TextProtocol& protocol, std::string_view line, core::CancelToken cancel) {
    co_await protocol.WriteLineAsync(line, cancel);
    std::optional<std::string> answer = co_await protocol.ReadLineAsync(std::move(cancel));
    co_return answer.value_or(std::string());
}

}  // namespace

boost::asio::awaitable<MailProbe::Session> MailProbe::PopAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                               const std::optional<std::string>& password,
                                                               core::CancelToken cancel) {
    const std::string server = mail::Endpoint(monitor);
    const std::string greeting = co_await GreetingAsync(protocol, server, &Positive, "+OK", cancel);

    if (!protocol.Secure() && monitor.Security != OndrelSecurity::None) {
        co_await protocol.WriteLineAsync("STLS", cancel);
        const std::optional<std::string> answer = co_await protocol.ReadLineAsync(cancel);
        if (!answer) {
            throw OndrelException(server + " closed the connection at STLS.");
        }
        if (Positive(*answer)) {
            co_await protocol.SecureAsync(cancel);
        } else if (monitor.Security == OndrelSecurity::StartTls) {
            throw OndrelException(server + " does not offer STLS: " + NumberedReply::Cut(*answer) + ".");
        }
    }

    if (monitor.User) {
        RequireSecure(protocol, monitor);
        const std::string user = co_await AskAsync(protocol, "USER " + *monitor.User, cancel);
        if (!Positive(user)) {
            throw OndrelException(server + " refused the user " + *monitor.User + ": " + NumberedReply::Cut(user) + ".");
        }
        const std::string pass = co_await AskAsync(protocol, "PASS " + password.value_or(""), cancel);
        if (!Positive(pass)) {
            throw OndrelException(server + " refused the password for " + *monitor.User + ": " +
                                  NumberedReply::Cut(pass) + ".");
        }
    }

    co_await protocol.WriteLineAsync("QUIT", cancel);
    const std::string_view words = greeting.size() > 3 ? std::string_view(greeting).substr(3) : std::string_view();
    co_return Session{.Greeting = NumberedReply::Cut(text::Trim(words))};
}

}  // namespace wrenhold::ondrel
