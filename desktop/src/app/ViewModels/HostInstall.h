#pragma once

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The lines that install the agent on a host, for a project's listener: the address the agent calls,
// the listener certificate's fingerprint when it serves https (or why the certificate could not be
// read), and the install lines for Windows, Linux and the command-line tool, each value in them quoted
// for its shell. No line holds the token: the install asks for it when it runs. A listener address
// that cannot go on a command line gives empty lines and the sentence that says why.
struct HostInstall {
    std::string ListenerAddress{};
    std::optional<std::string> Fingerprint{};
    std::optional<std::string> FingerprintProblem{};
    std::optional<std::string> AddressProblem{};
    std::string WindowsLine{};
    std::string LinuxLine{};
    std::string CommandLine{};

    friend bool operator==(const HostInstall&, const HostInstall&) = default;
};

}  // namespace wrenhold::desktop
