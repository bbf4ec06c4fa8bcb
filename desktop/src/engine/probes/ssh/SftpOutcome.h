#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// How one SFTP sign-in went (SftpSession::SignInAsync). Members compare one by one in declared
// order; a time that is not a number equals another that is not a number.
struct SftpOutcome {
    // The sign-in and the listing both succeeded.
    bool SignedIn = false;
    // The server's SSH identification line; set only when signed in.
    std::optional<std::string> Server{};
    // The normal form of the host key the server showed; none when it showed none.
    std::optional<std::string> Fingerprint{};
    // The folder's entries, "." and ".." not counted; 0 when not signed in.
    std::int32_t Entries = 0;
    // From the start of the call to the outcome.
    double Milliseconds = 0;
    // What went wrong, one sentence; none when signed in.
    std::optional<std::string> Problem{};
    // No host key was pinned, so nothing was sent to sign in.
    bool KeyNotPinned = false;
    // The server's host key is not the pinned one, so nothing was sent to sign in.
    bool KeyChanged = false;

    friend bool operator==(const SftpOutcome& a, const SftpOutcome& b);
};

}  // namespace wrenhold::ondrel
