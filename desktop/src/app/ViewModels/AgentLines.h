#pragma once

#include "app/ViewModels/HostInstall.h"

#include <optional>
#include <string>
#include <string_view>

// The command lines the monitor page offers to copy for heartbeats and agents. A user pastes them
// into a shell, the Linux one under sudo, so every value in them is one quoted word of the shell the
// line is meant for, and a listener address that could still surprise a reader of the line (white
// space, quotes, $, backticks, ;, &, |, <, > and the like) gives no line at all.
namespace wrenhold::desktop::AgentLines {

// Why the listener address cannot go on a command line, as a sentence that says what to do; none
// when it can: "http://" or "https://" and a host, with only letters, digits and - . _ : / [ ] %.
[[nodiscard]] std::optional<std::string> AddressProblem(std::string_view listenerAddress);

// The POSIX shell's and PowerShell's lines that call a heartbeat address.
[[nodiscard]] std::string HeartbeatShellLine(std::string_view heartbeatAddress);
[[nodiscard]] std::string HeartbeatPowerShellLine(std::string_view heartbeatAddress);

// The install's three lines from its listener address and fingerprint, or, for an address that
// cannot go on a command line, its AddressProblem and no lines.
void FillInstallLines(HostInstall& install);

}  // namespace wrenhold::desktop::AgentLines
