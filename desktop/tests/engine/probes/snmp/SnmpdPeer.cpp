#include "engine/probes/snmp/SnmpdPeer.h"

#include "core/io/FileIo.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#pragma GCC diagnostic pop

#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace wrenhold::ondrel::testing {

namespace {

using boost::asio::ip::udp;

constexpr const char* Program = "/usr/sbin/snmpd";

// A free port below the system's ephemeral range (32768 and up on Linux), so that no socket of
// another test can take it by chance between this check and the agent binding it.
std::uint16_t FreePort() {
    std::random_device random;
    std::uniform_int_distribution<int> pick(20000, 32000);
    boost::asio::io_context io;
    for (;;) {
        udp::socket probe(io, udp::v4());
        boost::system::error_code error;
        const auto port = static_cast<std::uint16_t>(pick(random));
        probe.bind({boost::asio::ip::address_v4::loopback(), port}, error);
        if (!error) {
            return port;
        }
    }
}

// Whether the agent answers a v2c GET of sysName.0 with its own name within a tenth of a second.
bool Answers(std::uint16_t port) {
    static constexpr std::array<unsigned char, 41> Get{
        0x30, 0x27, 0x02, 0x01, 0x01, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',  0xA0,
        0x1A, 0x02, 0x02, 0x12, 0x34, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
        0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00, 0x05, 0x00};
    boost::asio::io_context io;
    udp::socket socket(io, udp::v4());
    const timeval wait{0, 100'000};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    boost::system::error_code error;
    socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
    socket.send(boost::asio::buffer(Get), 0, error);
    std::array<char, 1500> answer{};
    const auto size = error ? 0 : socket.receive(boost::asio::buffer(answer), 0, error);
    return !error && std::string_view(answer.data(), size).find("snmp-peer") != std::string_view::npos;
}

}  // namespace

SnmpdPeer::SnmpdPeer() { unavailable_ = Start(); }

std::string SnmpdPeer::Start() {
    if (::access(Program, X_OK) != 0) {
        return "snmpd is not installed (scripts/setup installs it)";
    }
    const std::filesystem::path dir = folder_.Path();
    std::filesystem::create_directory(dir / "persist");
    Port = FreePort();
    core::ReplaceFile(dir / "snmpd.conf",
                      "agentAddress udp:127.0.0.1:" + std::to_string(Port) +
                          "\n"
                          "rocommunity public 127.0.0.1\n"
                          "createUser shaaes SHA \"authpass123\" AES \"privpass123\"\n"
                          "createUser md5des MD5 \"authpass123\" DES \"privpass123\"\n"
                          "createUser sha256aes SHA-256 \"authpass123\" AES \"privpass123\"\n"
                          "createUser sha512des SHA-512 \"authpass123\" DES \"privpass123\"\n"
                          "createUser samepass SHA \"authpass123\" AES\n"
                          "createUser shaonly SHA \"authpass123\"\n"
                          "createUser plain\n"
                          "rouser shaaes priv\nrouser md5des priv\nrouser sha256aes priv\nrouser sha512des priv\n"
                          "rouser samepass priv\nrouser shaonly auth\nrouser plain noauth\n"
                          "sysName snmp-peer\nsysLocation 42.5\nsysServices 72\n");
    const std::string persist = "SNMP_PERSISTENT_DIR=" + (dir / "persist").string();
    std::vector<std::string> environment{persist};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments{Program, "-f", "-Lf", (dir / "log").string(), "-C", "-c",
                                       (dir / "snmpd.conf").string(), "-p", (dir / "snmpd.pid").string()};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, Program, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
        return "snmpd could not be started";
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limit) {
        if (Answers(Port)) {
            return {};
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "snmpd stopped at once: " + core::ReadFileBytes(dir / "log");
        }
    }
    return "snmpd did not answer within 15 seconds";
}

SnmpdPeer::~SnmpdPeer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace wrenhold::ondrel::testing
