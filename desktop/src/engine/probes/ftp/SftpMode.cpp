#include "engine/probes/ftp/FtpProbe.h"
#include "engine/probes/mail/MailWords.h"
#include "engine/probes/ssh/SftpSession.h"
#include "engine/project/OndrelCheck.h"

#include <chrono>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

namespace {

// The result of a sign-in that got no further than the host key or was refused.
ProbeResult NotSignedIn(const SftpOutcome& outcome, std::vector<CheckDetail> details, std::string summary,
                        std::string error, bool failed) {
    return ProbeResult{.Up = false,
                       .Summary = std::move(summary),
                       .ResponseMs = outcome.Milliseconds,
                       .Error = std::move(error),
                       .Details = SharedList<CheckDetail>(std::move(details)),
                       .Failed = failed};
}

// What the outcome of a sign-in says to the user.
ProbeResult Described(const OndrelMonitor& monitor, const SftpOutcome& outcome) {
    const std::string server = mail::Endpoint(monitor);
    const std::string fingerprint = outcome.Fingerprint.value_or("");
    std::vector<CheckDetail> details;
    if (outcome.Server) {
        details.push_back({.Name = "Server", .Value = NumberedReply::Cut(*outcome.Server)});
    }
    if (outcome.Fingerprint) {
        details.push_back({.Name = "Host key", .Value = *outcome.Fingerprint});
    }
    if (outcome.KeyNotPinned) {
        // Until a key is pinned the check cannot be made at all; a key that changed is the server's
        // answer, and so a check that is down.
        return NotSignedIn(outcome, std::move(details),
                           server + " answers SSH, but its host key is not pinned, so nothing was sent to it. "
                                    "Its key is " + fingerprint +
                               ". Check that is the server's, such as with ssh-keyscan on it piped to "
                               "ssh-keygen -lf -, and put it in \"hostKey\".",
                           "The host key is not pinned.", true);
    }
    if (outcome.KeyChanged) {
        const std::string pinned = monitor.HostKey.value_or("");
        return NotSignedIn(outcome, std::move(details),
                           server + " showed the host key " + fingerprint + ", not the " + pinned +
                               " pinned for it, so nothing was sent. The server may have been rebuilt, or someone "
                               "may be in between. Pin the new key only once you know it is the server's.",
                           "The host key changed.", false);
    }
    if (!outcome.SignedIn) {
        const std::string problem = outcome.Problem.value_or("");
        return NotSignedIn(outcome, std::move(details), server + ": " + problem, problem, false);
    }
    const std::string user = monitor.User.value_or("");
    const std::string folder = monitor.Path.value_or("the sign-in folder");
    const std::string with = monitor.SshKey ? "a private key" : "a password";
    details.push_back({.Name = "Signed in as", .Value = user + ", with " + with});
    details.push_back({.Name = "Listed",
                       .Value = folder + ", " + std::to_string(outcome.Entries) +
                                (outcome.Entries == 1 ? " entry" : " entries")});
    return ProbeResult{.Up = true,
                       .Summary = "Signed in as " + user + " and listed " + folder + " in " +
                                  OndrelCheck::Milliseconds(outcome.Milliseconds) + ".",
                       .ResponseMs = outcome.Milliseconds,
                       .Details = SharedList<CheckDetail>(std::move(details))};
}

}  // namespace

boost::asio::awaitable<ProbeResult> FtpProbe::SftpAsync(const OndrelMonitor& monitor, core::CancelToken cancel) {
    std::optional<std::string> password;
    std::optional<SavedPrivateKey> key;
    if (secrets_ != nullptr && monitor.SshKey) {
        key = secrets_->GetPrivateKey(monitor);
    } else if (secrets_ != nullptr) {
        password = secrets_->Get(monitor);
    }
    if (!password && !key) {
        co_return ProbeResult{.Up = false,
                              .Summary = hint_(monitor),
                              .Error = monitor.SshKey ? "The private key is not saved." : "The password is not saved.",
                              .Failed = true};
    }
    std::optional<std::string> keyText;
    std::optional<std::string> passphrase;
    if (key) {
        keyText = std::move(key->KeyText);
        passphrase = std::move(key->Passphrase);
    }
    // Named rather than made inside the co_await: GCC 12 may destroy such temporaries twice.
    std::string host = monitor.Address;
    std::string user = monitor.User.value_or("");
    std::optional<std::string> sent = password;
    std::optional<std::string> pinned = monitor.HostKey;
    std::optional<std::string> folder = monitor.Path;
    const std::chrono::milliseconds timeout = std::chrono::seconds(monitor.TimeoutSeconds);
    const SftpOutcome outcome = co_await SftpSession::SignInAsync(
        runtime_, std::move(host), monitor.Port, std::move(user), std::move(sent), std::move(keyText),
        std::move(passphrase), std::move(pinned), std::move(folder), timeout, std::move(cancel));
    co_return mail::Concealed(Described(monitor, outcome), monitor, password);
}

}  // namespace wrenhold::ondrel
