#include "app/ViewModels/AgentLines.h"

#include "core/text/PowerShellWord.h"
#include "core/text/Text.h"

#include <algorithm>

namespace wrenhold::desktop::AgentLines {

namespace {

bool IsAddressCharacter(char c) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return letterOrDigit || std::string_view("-._:/[]%").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> AddressProblem(std::string_view listenerAddress) {
    std::string_view rest;
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text::StartsWithIgnoreCase(listenerAddress, scheme)) rest = listenerAddress.substr(scheme.size());
    }
    const bool hasHost = !rest.empty() && rest.front() != '/' && rest.front() != ':';
    if (hasHost && std::ranges::all_of(rest, IsAddressCharacter)) return std::nullopt;
    return "The listener address \"" + std::string(listenerAddress) +
           "\" cannot go on a command line, so no line is offered. Give the project an http or https listener "
           "address without spaces, quotes or shell characters, such as http://monitor.example.com:8450.";
}

std::string HeartbeatShellLine(std::string_view heartbeatAddress) {
    return "curl -fsS " + text::ShellWord(heartbeatAddress);
}

std::string HeartbeatPowerShellLine(std::string_view heartbeatAddress) {
    return "Invoke-RestMethod " + text::PowerShellWord(heartbeatAddress);
}

void FillInstallLines(HostInstall& install) {
    install.AddressProblem = AddressProblem(install.ListenerAddress);
    if (install.AddressProblem) {
        install.WindowsLine.clear();
        install.LinuxLine.clear();
        install.CommandLine.clear();
        return;
    }
    const std::string& address = install.ListenerAddress;
    install.WindowsLine = ".\\install-agent.ps1 -Address " + text::PowerShellWord(address);
    // No TOKEN=<token> before the script: in sh its < and > are redirections, and the script asks for
    // the token itself.
    install.LinuxLine = "sudo ./install-agent.sh " + text::ShellWord(address);
    install.CommandLine = "wrenhold ondrel agent install --address " + text::ShellWord(address);
    if (install.Fingerprint) {
        const std::string& fingerprint = *install.Fingerprint;
        install.WindowsLine += " -Fingerprint " + text::PowerShellWord(fingerprint);
        install.LinuxLine += " " + text::ShellWord(fingerprint);
        install.CommandLine += " --fingerprint " + text::ShellWord(fingerprint);
    }
}

}  // namespace wrenhold::desktop::AgentLines
