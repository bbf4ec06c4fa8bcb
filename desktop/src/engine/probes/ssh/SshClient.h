#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The SSH library's session object; kept opaque so that libssh's headers stay out of includers.
struct ssh_session_struct;

namespace wrenhold::ondrel {

class SshPrivateKey;

enum class SshClientProblem {
    // The server refused the sign-in.
    Refused,
    // The folder to list does not exist.
    NoFolder,
    // The server would not list the folder.
    Denied,
    // Anything else: the connection broke, the server spoke no SSH or SFTP, no common algorithm.
    Failed,
};

// Why an SSH client call failed. The message is the client's, one sentence, with nothing secret in it.
class SshClientException : public std::runtime_error {
public:
    SshClientException(SshClientProblem problem, const std::string& message)
        : std::runtime_error(message), problem_(problem) {}

    [[nodiscard]] SshClientProblem Problem() const noexcept { return problem_; }

private:
    SshClientProblem problem_;
};

// An SSH client over a TCP connection that the caller has opened and keeps owning: the caller closes
// the socket once this object is gone, and may shut it down from another thread meanwhile, which
// ends the call under way at once. The calls block; the SSH library gets the timeout for its waits.
// Reads no SSH configuration, known-hosts file, agent or key of the user's: it offers only what it
// is given. Every call throws SshClientException when it fails.
class SshClient {
public:
    // `address` is the server's IP address as text, for the library's own records: it checks host
    // names more strictly than the system's resolver does, and the connection is already made.
    SshClient(int socket, const std::string& address, const std::string& user, std::chrono::milliseconds timeout);
    SshClient(const SshClient&) = delete;
    SshClient& operator=(const SshClient&) = delete;
    // Says goodbye to the server when the connection is still up.
    ~SshClient();

    // Exchanges identification lines and keys. Nothing that signs in has been sent when it returns.
    void Handshake();

    // The SHA-256 fingerprint of the server's host key: "SHA256:" and unpadded base64.
    [[nodiscard]] std::string HostKeyFingerprint() const;

    // The server's identification line, such as "SSH-2.0-OpenSSH_9.2p1".
    [[nodiscard]] std::string ServerLine() const;

    // Signs in with the password (a C string), or with the private key, and nothing else.
    void SignIn(const char* password);
    void SignIn(const SshPrivateKey& key);

    // Lists the folder over SFTP and counts its entries other than "." and "..".
    [[nodiscard]] std::int32_t CountEntries(const std::string& folder);

private:
    struct SessionDeleter {
        void operator()(ssh_session_struct* session) const noexcept;
    };

    void Judge(int authResult, std::string_view method);

    std::unique_ptr<ssh_session_struct, SessionDeleter> session_;
};

}  // namespace wrenhold::ondrel
