#pragma once

#include "core/runtime/CancelToken.h"
#include "core/text/Regex.h"
#include "engine/probes/ssh/SftpOutcome.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {
class Runtime;
}

namespace wrenhold::ondrel {

// What the program does over SSH, as static operations that keep nothing between calls: signing in
// to an SFTP server whose host key is pinned and listing one folder, the private-key checks, and the
// normal form of host-key fingerprints.
class SftpSession {
public:
    SftpSession() = delete;

    static constexpr std::string_view NotPinnedProblem = "Its host key is not pinned.";
    static constexpr std::string_view ChangedProblem = "Its host key is not the one pinned.";
    static constexpr std::string_view LockedKeyProblem = "The private key needs its passphrase, which is not saved.";

    // Signs in to the SFTP server at host:port as the user and counts the entries of the folder
    // (the sign-in folder when it is absent or blank). The SSH library's calls run on the
    // runtime's blocking pool; the runtime must outlive the call.
    //
    // The server's host key must be the pinned one (any form that Fingerprint brings to the normal
    // form); otherwise the connection ends right after the key exchange, with nothing sent that
    // signs in, and the outcome says the key is not pinned or changed. With a private key (read
    // with the pass phrase, which may be absent) only the key is offered; without one, only the
    // password (absent counts as empty). The timeout bounds the whole call, reading the key
    // included. The password, key and pass phrase are wiped from this call's memory when it ends.
    //
    // Failures the user can act on come back as the outcome's Problem: the host key, a refused
    // sign-in, a locked key, a missing folder or one that may not be listed, and, as "Could not
    // sign in: " and the reason, a key that does not read, a connection that fails or breaks and
    // the timeout. Throws OperationCanceledException when the token is cancelled, and
    // std::invalid_argument for a blank host or user, a port outside 1 to 65535 or a timeout that
    // is not positive.
    [[nodiscard]] static boost::asio::awaitable<SftpOutcome> SignInAsync(
        core::Runtime& runtime, std::string host, std::int32_t port, std::string user,
        std::optional<std::string> password, std::optional<std::string> privateKey,
        std::optional<std::string> passphrase, std::optional<std::string> pinnedHostKey,
        std::optional<std::string> folder, std::chrono::milliseconds timeout, core::CancelToken cancel);

    static constexpr std::string_view LockedKeyMessage =
        "The private key is locked with a passphrase. Give the passphrase too.";
    static constexpr std::string_view UnreadableKeyMessage =
        "That is not a private key Wrenhold can read, or its passphrase is wrong. Give an OpenSSH, PEM or PuTTY "
        "private key file: RSA, ECDSA or Ed25519.";

    // Reads the key text as a private key file with the pass phrase (absent or empty for none)
    // and discards it; returns when it reads. Throws OndrelException with LockedKeyMessage when
    // the key is encrypted and no pass phrase was given, and with UnreadableKeyMessage when it
    // is no key this program reads (a wrong pass phrase among them). Opens no connection.
    static void CheckKey(std::string_view keyText, const std::optional<std::string>& passphrase);

    // Whether the key reads only with a pass phrase. Text that is no readable key throws
    // OndrelException with UnreadableKeyMessage.
    [[nodiscard]] static bool NeedsPassphrase(std::string_view keyText);

    // The normal form of an SSH SHA-256 host-key fingerprint: "SHA256:" and the base64 text
    // without padding. Trims the text, drops a leading "SHA256:" in any case and every trailing
    // "=", and puts "SHA256:" in front; nothing else is checked (see FingerprintShape).
    [[nodiscard]] static std::string Fingerprint(std::string_view text);

    // The shape of a fingerprint as a user may write it: an optional "SHA256:" in any case, 43
    // base64 characters and at most one "=". Use IsMatch: like the usual end-of-text rule, the
    // end also matches before one final line feed. Built once; safe to share between threads.
    [[nodiscard]] static const text::Regex& FingerprintShape();
};

}  // namespace wrenhold::ondrel
