#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/line/NumberedReply.h"
#include "engine/probes/line/TextProtocol.h"
#include "engine/probes/tls/ProbeTls.h"
#include "engine/project/OndrelSecrets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {
class Runtime;
}

namespace wrenhold::ondrel {

// Checks a file server (monitors of kind Ftp). For "ftp" and "ftps" it speaks FTP with TLS from the
// first byte or after AUTH TLS, signs in as the monitor's user or anonymously, changes to the
// monitor's folder, lists it over a passive data connection and reports how many names it held; a
// folder that cannot be listed leaves the check up but degraded. For "sftp" it signs in over SSH
// and lists the folder when the monitor names a user, and otherwise only exchanges identification
// lines with the SSH server.
//
// A password goes only over TLS unless the monitor's security is None, and never into a result.
// Each check owns its connections and closes them on every path out; the probe keeps nothing
// between checks.
class FtpProbe final : public IOndrelProbe {
public:
    // The text shown when a monitor's password or key is not saved.
    using HintFunction = std::function<std::string(const OndrelMonitor&)>;

    // The password of an anonymous sign-in. Anonymous FTP asks for an e-mail address by custom;
    // this one is under a domain kept for private use, so it names no real mailbox.
    static constexpr std::string_view AnonymousPassword = "probe@wrenhold-ondrel.internal";

    // The most of a listing that is read into memory; the rest is read and dropped.
    static constexpr std::size_t ListingLimit = 262144;

    // The identification line the SSH mode sends.
    static constexpr std::string_view SshIdentification = "SSH-2.0-Wrenhold_Ondrel";

    // What listing a folder gave: the number of names, or why it could not be listed (then 0).
    struct Listing {
        std::optional<std::string> Problem{};
        std::int32_t Entries = 0;

        friend bool operator==(const Listing&, const Listing&) = default;
    };

    // The SSH sign-ins run on the runtime's blocking pool. `tls` records the control connection's
    // certificate under the host and port and names the roots to trust; `secrets` reads saved
    // passwords and keys (none when the prober has no secret store). The runtime and the secrets
    // must outlive the probe.
    FtpProbe(core::Runtime& runtime, ProbeTls tls, const OndrelSecrets* secrets, HintFunction hint);

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // AUTH TLS and the handshake unless TLS is on already, then PBSZ 0 and PROT P so that the data
    // connection is protected too. Does nothing with security None; goes on without TLS when the
    // server refuses it, unless TLS is required, which throws OndrelException.
    [[nodiscard]] static boost::asio::awaitable<void> SecureAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                  core::CancelToken cancel);

    // USER and, unless the server signs the user in at once, PASS. Throws OndrelException for a
    // refusal, and before anything is sent when a named user's password would go without TLS.
    [[nodiscard]] static boost::asio::awaitable<void> SignInAsync(TextProtocol& protocol, const OndrelMonitor& monitor,
                                                                  const std::string& password,
                                                                  core::CancelToken cancel);

    // Lists the current folder over a passive data connection to the address the control
    // connection reached (never to the address in the PASV reply, nor to another address of the
    // monitor's host name), with TLS when the control connection has it, resuming its session. A
    // refused or broken listing is a problem in the result; an OndrelException from the control
    // connection and cancellation pass through. `tls` names the roots the data connection trusts.
    [[nodiscard]] static boost::asio::awaitable<Listing> ListAsync(TextProtocol& protocol, const TextProtocolTls& tls,
                                                                   core::CancelToken cancel);

    // The number of names in a listing: its lines, trimmed, without the blank ones.
    [[nodiscard]] static std::int32_t CountNames(std::string_view listing);

    // The data port of a PASV reply's text, or none when it holds no six numbers or they name no
    // TCP port.
    [[nodiscard]] static std::optional<std::uint16_t> PassivePort(std::string_view text);

    // The result of a check that signed in: up, degraded when the folder could not be listed.
    [[nodiscard]] static ProbeResult Describe(const OndrelMonitor& monitor, const TextProtocol& protocol,
                                              const NumberedReply& greeting, const Listing& listing, double ms,
                                              std::chrono::system_clock::time_point nowUtc);

    // The SFTP mode: signs in over SSH, only once the server's host key is the pinned one, with the
    // saved password or private key, and counts the folder's names.
    [[nodiscard]] boost::asio::awaitable<ProbeResult> SftpAsync(const OndrelMonitor& monitor, core::CancelToken cancel);

    // The SSH mode: reads the server's identification line, sends the probe's own and reports the
    // server's software; signing in is not checked.
    [[nodiscard]] static boost::asio::awaitable<ProbeResult> SshAsync(const OndrelMonitor& monitor,
                                                                      core::CancelToken cancel);

private:
    core::Runtime& runtime_;
    ProbeTls tls_;
    const OndrelSecrets* secrets_;
    HintFunction hint_;
};

}  // namespace wrenhold::ondrel
