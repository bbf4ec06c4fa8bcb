#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel::test {

// The OpenSSH sshd that the EnginePeers CTest fixture runs on 127.0.0.1 (desktop/tests/peers/sshd-peer),
// found in the folder "ssh" of the one that WRENHOLD_ENGINE_PEERS names. Its user's home holds "three" (three
// entries), "empty" and "locked" (which the user may not list).
class SshPeer {
public:
    // The running server, or why there is none, in words for a skipped test.
    [[nodiscard]] static SshPeer Find();

    [[nodiscard]] const std::string& Unavailable() const noexcept { return unavailable_; }

    std::int32_t Port = 0;
    std::string User;
    std::string Password;
    // The host key's SHA-256 fingerprint as ssh-keygen shows it: "SHA256:" and unpadded base64.
    std::string Fingerprint;

    // Lets the private key (any form SshPrivateKey reads) sign in as the user.
    void Authorize(std::string_view privateKey, const std::optional<std::string>& passphrase) const;

    // How many times the server's log shows a request to sign in as the user name. Waits until the
    // count has reached `atLeast`, or for the wait given, since the server writes its log a moment
    // after it answers.
    [[nodiscard]] int SignInRequests(std::string_view user, int atLeast, std::chrono::milliseconds wait) const;

private:
    std::filesystem::path folder_;
    std::string unavailable_;
};

}  // namespace wrenhold::ondrel::test
