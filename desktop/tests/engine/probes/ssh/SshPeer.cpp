#include "engine/probes/ssh/SshPeer.h"

#include <libssh/libssh.h>

#include "core/io/FileIo.h"
#include "engine/probes/ssh/SshPrivateKey.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace wrenhold::ondrel::test {
namespace {

std::string Read(const std::filesystem::path& file) { return core::ReadFileBytes(file); }

int Count(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

}  // namespace

SshPeer SshPeer::Find() {
    SshPeer peer;
    const char* peers = std::getenv("WRENHOLD_ENGINE_PEERS");
    if (peers == nullptr) {
        peer.unavailable_ = "run through CTest, whose EnginePeers fixture starts sshd (desktop/tests/peers/sshd-peer)";
        return peer;
    }
    peer.folder_ = std::filesystem::path(peers) / "ssh";
    if (std::filesystem::exists(peer.folder_ / "unavailable")) {
        peer.unavailable_ = Read(peer.folder_ / "unavailable");
        return peer;
    }
    if (!std::filesystem::exists(peer.folder_ / "port")) {
        peer.unavailable_ = "the EnginePeers fixture did not start sshd in " + peer.folder_.string();
        return peer;
    }
    peer.Port = std::stoi(Read(peer.folder_ / "port"));
    peer.User = Read(peer.folder_ / "user");
    peer.Password = Read(peer.folder_ / "password");
    peer.Fingerprint = Read(peer.folder_ / "fingerprint");
    while (!peer.Fingerprint.empty() && peer.Fingerprint.back() == '\n') peer.Fingerprint.pop_back();
    return peer;
}

void SshPeer::Authorize(std::string_view privateKey, const std::optional<std::string>& passphrase) const {
    const SshPrivateKey key = SshPrivateKey::Read(privateKey, passphrase);
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.Handle(), &base64) != SSH_OK) {
        throw std::runtime_error("The test key's public key could not be written.");
    }
    const std::unique_ptr<char, decltype(&ssh_string_free_char)> owned(base64, &ssh_string_free_char);
    const std::string line =
        std::string(ssh_key_type_to_char(ssh_key_type(key.Handle()))) + " " + base64 + " wrenhold-test\n";
    // One write with O_APPEND, so that tests running at the same time do not mix their lines.
    const int fd = ::open((folder_ / "authorized_keys").c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) throw std::runtime_error("The server's authorized_keys file could not be opened.");
    const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("The server's authorized_keys file could not be written.");
    }
}

int SshPeer::SignInRequests(std::string_view user, int atLeast, std::chrono::milliseconds wait) const {
    const std::string request = "userauth-request for user " + std::string(user) + " service";
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int count = Count(Read(folder_ / "sshd.log"), request);
        if (count >= atLeast || std::chrono::steady_clock::now() >= until) return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace wrenhold::ondrel::test
