#include "engine/probes/ssh/SshClient.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include "core/text/Base64.h"
#include "engine/probes/ssh/SshPrivateKey.h"

#include <new>
#include <span>
#include <string_view>

namespace wrenhold::ondrel {
namespace {

// Neither the user's nor the system's known-hosts file has a say: the caller checks the host key
// against the one pinned for the server.
constexpr const char* NoKnownHosts = "/dev/null";

struct KeyDeleter {
    void operator()(ssh_key key) const noexcept { ssh_key_free(key); }
};
struct HashDeleter {
    void operator()(unsigned char* hash) const noexcept { ssh_clean_pubkey_hash(&hash); }
};
struct SftpDeleter {
    void operator()(sftp_session sftp) const noexcept { sftp_free(sftp); }
};
struct DirectoryDeleter {
    void operator()(sftp_dir directory) const noexcept { sftp_closedir(directory); }
};
struct AttributesDeleter {
    void operator()(sftp_attributes attributes) const noexcept { sftp_attributes_free(attributes); }
};

[[noreturn]] void Fail(SshClientProblem problem, ssh_session session) {
    throw SshClientException(problem, ssh_get_error(session));
}

void SetOption(ssh_session session, ssh_options_e option, const void* value) {
    if (ssh_options_set(session, option, value) != SSH_OK) Fail(SshClientProblem::Failed, session);
}

}  // namespace

void SshClient::SessionDeleter::operator()(ssh_session_struct* session) const noexcept {
    ssh_disconnect(session);
    ssh_free(session);
}

SshClient::SshClient(int socket, const std::string& address, const std::string& user,
                     std::chrono::milliseconds timeout)
    : session_(ssh_new()) {
    if (!session_) throw std::bad_alloc();
    ssh_session session = session_.get();
    const int quiet = SSH_LOG_NOLOG;
    const int no = 0;
    const socket_t fd = socket;
    const long seconds = static_cast<long>(timeout.count() / 1000);
    const long microseconds = static_cast<long>(timeout.count() % 1000 * 1000);
    SetOption(session, SSH_OPTIONS_LOG_VERBOSITY, &quiet);
    SetOption(session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    SetOption(session, SSH_OPTIONS_HOST, address.c_str());
    SetOption(session, SSH_OPTIONS_USER, user.c_str());
    SetOption(session, SSH_OPTIONS_FD, &fd);
    SetOption(session, SSH_OPTIONS_KNOWNHOSTS, NoKnownHosts);
    SetOption(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, NoKnownHosts);
    SetOption(session, SSH_OPTIONS_TIMEOUT, &seconds);
    SetOption(session, SSH_OPTIONS_TIMEOUT_USEC, &microseconds);
}

SshClient::~SshClient() = default;

void SshClient::Handshake() {
    if (ssh_connect(session_.get()) != SSH_OK) Fail(SshClientProblem::Failed, session_.get());
}

std::string SshClient::HostKeyFingerprint() const {
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session_.get(), &key) != SSH_OK) Fail(SshClientProblem::Failed, session_.get());
    const std::unique_ptr<ssh_key_struct, KeyDeleter> ownedKey(key);
    unsigned char* hash = nullptr;
    std::size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0) {
        throw SshClientException(SshClientProblem::Failed, "The server's host key could not be hashed.");
    }
    const std::unique_ptr<unsigned char, HashDeleter> ownedHash(hash);
    std::string base64 = core::ToBase64(std::span<const unsigned char>(hash, length));
    while (base64.ends_with('=')) base64.pop_back();
    return "SHA256:" + base64;
}

std::string SshClient::ServerLine() const {
    const char* line = ssh_get_serverbanner(session_.get());
    return line ? line : "";
}

void SshClient::SignIn(const char* password) {
    Judge(ssh_userauth_password(session_.get(), nullptr, password), "password");
}

void SshClient::SignIn(const SshPrivateKey& key) {
    Judge(ssh_userauth_publickey(session_.get(), nullptr, key.Handle()), "private key");
}

void SshClient::Judge(int authResult, std::string_view method) {
    switch (authResult) {
        case SSH_AUTH_SUCCESS:
            return;
        case SSH_AUTH_DENIED:
            Fail(SshClientProblem::Refused, session_.get());
        case SSH_AUTH_PARTIAL:
            throw SshClientException(SshClientProblem::Refused,
                                     "It wants a further sign-in step after the " + std::string(method) +
                                         ", which Wrenhold does not take.");
        default:
            Fail(SshClientProblem::Failed, session_.get());
    }
}

std::int32_t SshClient::CountEntries(const std::string& folder) {
    ssh_session session = session_.get();
    const std::unique_ptr<sftp_session_struct, SftpDeleter> sftp(sftp_new(session));
    if (!sftp || sftp_init(sftp.get()) != SSH_OK) Fail(SshClientProblem::Failed, session);

    const auto listingProblem = [&] {
        switch (sftp_get_error(sftp.get())) {
            case SSH_FX_NO_SUCH_FILE:
            case SSH_FX_NO_SUCH_PATH:
                return SshClientProblem::NoFolder;
            case SSH_FX_PERMISSION_DENIED:
                return SshClientProblem::Denied;
            default:
                return SshClientProblem::Failed;
        }
    };
    const std::unique_ptr<sftp_dir_struct, DirectoryDeleter> directory(sftp_opendir(sftp.get(), folder.c_str()));
    if (!directory) Fail(listingProblem(), session);

    std::int32_t entries = 0;
    while (const std::unique_ptr<sftp_attributes_struct, AttributesDeleter> entry{
               sftp_readdir(sftp.get(), directory.get())}) {
        const std::string_view name = entry->name ? entry->name : "";
        if (name != "." && name != "..") ++entries;
    }
    if (!sftp_dir_eof(directory.get())) Fail(listingProblem(), session);
    return entries;
}

}  // namespace wrenhold::ondrel
