#include "engine/probes/mail/DovecotPeer.h"

#include "core/io/FileIo.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace wrenhold::ondrel::testing {

namespace {

using boost::asio::ip::tcp;

constexpr const char* Program = "/usr/sbin/dovecot";

std::uint16_t FreePort() {
    boost::asio::io_context io;
    tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
    return probe.local_endpoint().port();
}

bool Answers(std::uint16_t port) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
    return !error;
}

void Write(const std::filesystem::path& path, const std::string& text) { core::ReplaceFile(path, text); }

}  // namespace

DovecotPeer::DovecotPeer(const core::http::testing::TestIdentity& identity) : identity_(identity) {
    unavailable_ = Start();
}

std::string DovecotPeer::Start() {
    if (::geteuid() != 0) {
        return "dovecot needs root to start its login processes";
    }
    if (::access(Program, X_OK) != 0) {
        return "dovecot is not installed (scripts/setup installs dovecot-imapd and dovecot-pop3d)";
    }
    const std::filesystem::path dir = folder_.Path();
    for (const char* sub : {"run", "state", "mail"}) {
        std::filesystem::create_directory(dir / sub);
    }
    // Dovecot's unprivileged processes must reach the folder; the mail folder belongs to the user
    // that the mail processes run as.
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    if (::chown((dir / "mail").c_str(), 65534, 65534) != 0) {
        return "the mail folder could not be given to nobody";
    }
    Write(dir / "cert.pem", identity_.CertificatePem);
    Write(dir / "key.pem", identity_.KeyPem);
    Write(dir / "users", "probe:{PLAIN}secret::::::\n");
    Imap = FreePort();
    Imaps = FreePort();
    Pop3 = FreePort();
    Pop3s = FreePort();
    const std::string d = dir.string();
    Write(dir / "dovecot.conf",
          "protocols = imap pop3\nlisten = 127.0.0.1\nbase_dir = " + d + "/run\nstate_dir = " + d +
              "/state\nlog_path = " + d + "/log\nssl = yes\nssl_cert = <" + d + "/cert.pem\nssl_key = <" + d +
              "/key.pem\ndisable_plaintext_auth = no\nauth_mechanisms = plain login\nauth_failure_delay = 0\n"
              "mail_location = maildir:" + d + "/mail/%u\n"
              "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + d + "/users\n}\n"
              "userdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=" + d + "/mail/%u\n}\n"
              "first_valid_uid = 1\n"
              "service imap-login {\n  inet_listener imap {\n    port = " + std::to_string(Imap) +
              "\n  }\n  inet_listener imaps {\n    port = " + std::to_string(Imaps) + "\n    ssl = yes\n  }\n}\n"
              "service pop3-login {\n  inet_listener pop3 {\n    port = " + std::to_string(Pop3) +
              "\n  }\n  inet_listener pop3s {\n    port = " + std::to_string(Pop3s) + "\n    ssl = yes\n  }\n}\n"
              "service stats {\n  unix_listener stats-reader {\n    mode = 0666\n  }\n"
              "  unix_listener stats-writer {\n    mode = 0666\n  }\n}\n");

    const std::string config = (dir / "dovecot.conf").string();
    std::vector<std::string> arguments{Program, "-F", "-c", config};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, Program, nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return "dovecot could not be started";
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limit) {
        if (Answers(Imap) && Answers(Imaps) && Answers(Pop3) && Answers(Pop3s)) {
            return {};
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "dovecot stopped at once: " + core::ReadFileBytes(dir / "log");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "dovecot did not answer within 15 seconds";
}

DovecotPeer::~DovecotPeer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace wrenhold::ondrel::testing
