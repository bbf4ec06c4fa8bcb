#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/line/NumberedReply.h"
#include "engine/probes/line/TextProtocol.h"
#include "engine/probes/tls/ProbeTls.h"
#include "engine/project/OndrelSecrets.h"
#include "engine/project/SharedList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// Checks a mail server (monitors of kind Mail): connects with TLS at once or after the protocol's
// upgrade command, reads the greeting, signs in when the monitor names a user, asks an SMTP server
// whether it takes mail for the monitor's recipient, says goodbye and reports what it saw. The
// monitor's protocol picks the dialogue: "imap", "pop", or SMTP for anything else.
//
// A password goes only over TLS unless the monitor's security is None, and never into a result.
// Values that go into a command line (the user, the saved password, the recipient) must not hold
// CR, LF or NUL: such a check fails before anything is sent. Each check owns its connection and
// closes it on every path out; the probe keeps nothing between checks.
class MailProbe final : public IOndrelProbe {
public:
    // The text shown when a monitor's password is not saved.
    using HintFunction = std::function<std::string(const OndrelMonitor&)>;

    // What a dialogue saw: the server's first words, and the recipient an SMTP server accepted.
    struct Session {
        std::string Greeting{};
        std::optional<std::string> Accepts{};

        friend bool operator==(const Session&, const Session&) = default;
    };

    // One IMAP tagged reply: whether its status is OK, the text after the tag (cut), and every line
    // read before it.
    struct Tagged {
        bool Ok = false;
        std::string Text{};
        SharedList<std::string> Untagged{};

        friend bool operator==(const Tagged&, const Tagged&) = default;
    };

    // The client name sent with EHLO and the sender sent with MAIL FROM: names under a domain kept
    // for private use, so that they name no real host or mailbox.
    static constexpr std::string_view HeloName = "probe.wrenhold-ondrel.internal";
    static constexpr std::string_view ProbeSender = "probe@wrenhold-ondrel.internal";

    // `tls` records each handshake's certificate under the host and port and names the roots to
    // trust; `secrets` reads saved passwords (none when the prober has no secret store) and must
    // outlive the probe.
    MailProbe(ProbeTls tls, const OndrelSecrets* secrets, HintFunction hint);

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // The three dialogues over an open connection. Each refusal throws OndrelException with the
    // sentence the check reports.
    [[nodiscard]] static boost::asio::awaitable<Session> SmtpAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                   const std::optional<std::string>& password,
                                                                   core::CancelToken cancel);
    [[nodiscard]] static boost::asio::awaitable<Session> ImapAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                   const std::optional<std::string>& password,
                                                                   core::CancelToken cancel);
    [[nodiscard]] static boost::asio::awaitable<Session> PopAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                  const std::optional<std::string>& password,
                                                                  core::CancelToken cancel);

    // Sends "tag command" and reads to the line that starts with the tag and a blank.
    [[nodiscard]] static boost::asio::awaitable<Tagged> TaggedAsync(TextProtocol& protocol, std::string_view tag,
                                                                    std::string_view command, core::CancelToken cancel);

    // Reads the server's first line and gives it when `accepted` takes it. A connection that ends
    // first, or a greeting that is not `expected` (as "+OK"), throws OndrelException naming `server`.
    [[nodiscard]] static boost::asio::awaitable<std::string> GreetingAsync(TextProtocol& protocol,
                                                                           const std::string& server,
                                                                           bool (*accepted)(std::string_view),
                                                                           std::string_view expected,
                                                                           core::CancelToken cancel);

    // Sends one command line and reads its numbered reply. With `expect`, any other code throws
    // OndrelException naming the command by `name`, never by the whole line, which may carry
    // credentials. Shared with the FTP probe.
    [[nodiscard]] static boost::asio::awaitable<NumberedReply> CommandAsync(TextProtocol& protocol,
                                                                            std::string_view line,
                                                                            std::optional<std::int32_t> expect,
                                                                            std::string_view name,
                                                                            core::CancelToken cancel);

    // Throws OndrelException, before any credential is written, when TLS is off and the monitor's
    // security is not None.
    static void RequireSecure(const TextProtocol& protocol, const OndrelMonitor& monitor);

    // An IMAP quoted string: backslashes and double quotes escaped, the whole in double quotes.
    // Callers send only ASCII without CR, LF or NUL through it.
    [[nodiscard]] static std::string Quote(std::string_view text);

    // The result of a check that got through: up, with the time, TLS, the user, the recipient and
    // the certificate's expiry.
    [[nodiscard]] static ProbeResult Describe(const OndrelMonitor& monitor, const TextProtocol& protocol,
                                              const Session& session, double ms,
                                              std::chrono::system_clock::time_point nowUtc);

private:
    ProbeTls tls_;
    const OndrelSecrets* secrets_;
    HintFunction hint_;
};

}  // namespace wrenhold::ondrel
