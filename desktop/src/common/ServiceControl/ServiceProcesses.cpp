#include "common/ServiceControl/ServiceProcesses.h"

#include "common/Async/RuntimeBridge.h"
#include "common/ServiceControl/ServiceCommandLine.h"
#include "common/ServiceControl/ToolLookup.h"
#include "core/UserException.h"
#include "core/process/ChildProcess.h"
#include "core/process/LiveProcess.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "core/runtime/TimeLimit.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace wrenhold::desktop {
namespace {

// pkexec's codes for a run that never started: the prompt was turned down, or no one could be asked,
// or pkexec could not start the program. A program it ran may end with either code of its own.
constexpr int PromptDeclined = ServiceRun::PromptDeclined;
constexpr int NotAuthorised = ServiceRun::NotAuthorised;

// The first lines pkexec writes when it turns a run down: the prompt dismissed (126), and no
// administrator who could be asked (127): not authorised, no authentication agent, or polkit itself
// unreachable.
constexpr std::string_view DeclinedLine = "Error executing command as another user: Request dismissed";
constexpr std::string_view NotAuthorisedStarts[] = {
    "Error executing command as another user: ", "Error creating textual authentication agent: ",
    "Error registering local authentication agent: ", "Error checking for authorization ",
    "Error getting authority: "};

std::string Combined(std::string output, const std::string& errors) {
    if (!output.empty() && !errors.empty() && output.back() != '\n') output += '\n';
    return output + errors;
}

std::string_view FirstLine(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    if (text.ends_with('\r')) text.remove_suffix(1);
    return text;
}

// Whether pkexec's own first line says it could not start the program.
bool CouldNotStart(std::string_view line, const std::string& program) {
    return line.starts_with("Cannot run program ") || line.starts_with("Error getting information about ") ||
           line.starts_with("Error accessing " + program + ": ") || line.starts_with("Error executing " + program + ": ");
}

// "pkexec ... is not installed here", or why the pkexec that is there was passed over.
std::string NoPkexecText(const std::vector<std::string>& refused) {
    if (refused.empty()) {
        return "pkexec, which asks for an administrator, is not installed here (install the pkexec package).";
    }
    std::string text = "pkexec, which asks for an administrator, was not run, as other users could change it.";
    for (const std::string& sentence : refused) text += " " + sentence;
    return text;
}

}  // namespace

RunningCommand::RunningCommand(std::unique_ptr<core::process::LiveProcess> process) noexcept
    : process_(std::move(process)) {}

RunningCommand::~RunningCommand() = default;

void RunningCommand::Stop() noexcept { process_->Stop(); }

int RunningCommand::ProcessGroup() const noexcept { return process_->ProcessGroup(); }

ServiceProcesses::ServiceProcesses(core::Runtime& runtime, std::filesystem::path programFolder)
    : runtime_(runtime), programFolder_(std::move(programFolder)) {}

ServiceProcesses::~ServiceProcesses() = default;

ToolSearch ServiceProcesses::FindWrenhold() const {
    return ToolLookup::FindWrenhold(programFolder_, ToolLookup::PathVariable(), ::getuid());
}

std::vector<std::filesystem::path> ServiceProcesses::ToolFolders() const {
    return ToolLookup::ToolFolders(programFolder_);
}

QCoro::Task<ServiceRun> ServiceProcesses::RunElevatedAsync(std::string program, std::vector<std::string> arguments,
                                                           core::CancelToken token) {
    const ToolSearch pkexec = ToolLookup::FindOnPath("pkexec", ToolLookup::PathVariable(), ::getuid());
    if (!pkexec.Path) throw core::UserException(NoPkexecText(pkexec.Refused));
    std::vector<std::string> command{*pkexec.Path, program};
    command.insert(command.end(), std::make_move_iterator(arguments.begin()),
                   std::make_move_iterator(arguments.end()));
    core::process::ProcessOutput ran = co_await RunOnRuntimeAsync(
        receiver_, runtime_, core::process::RunProcessAsync(std::move(command), token), token);
    co_return ElevatedRun(program, ran.ExitCode, std::move(ran.Output), ran.Errors);
}

ServiceRun ServiceProcesses::ElevatedRun(const std::string& program, int exitCode, std::string output,
                                         const std::string& errors) {
    const std::string_view first = FirstLine(errors);
    std::string said = Combined(std::move(output), errors);
    if (exitCode == PromptDeclined && first == DeclinedLine) return ServiceRun{false, PromptDeclined, std::move(said)};
    if (exitCode == NotAuthorised) {
        if (std::ranges::any_of(NotAuthorisedStarts, [&](std::string_view start) { return first.starts_with(start); })) {
            return ServiceRun{false, NotAuthorised, std::move(said)};
        }
        if (CouldNotStart(first, program)) {
            throw core::UserException(fmt::format("pkexec could not start {} ({}).", program, first));
        }
    }
    return ServiceRun{true, exitCode, std::move(said)};
}

std::string ServiceProcesses::TerminalLine(const std::string& program, const std::vector<std::string>& arguments) {
    // The user's shell follows, so that the terminal stays open with what the command said.
    return "sudo -- " + ServiceCommandLine::Text(program, arguments, false) + "; exec \"${SHELL:-/bin/sh}\"";
}

QCoro::Task<> ServiceProcesses::OpenAdminTerminalAsync(std::string program, std::vector<std::string> arguments) {
    const ToolSearch terminal = ToolLookup::FindOnPath("x-terminal-emulator", ToolLookup::PathVariable(), ::getuid());
    if (!terminal.Path) {
        std::string text = "No terminal program (x-terminal-emulator) is installed here.";
        for (const std::string& sentence : terminal.Refused) text += " " + sentence;
        throw core::UserException(text);
    }
    std::vector<std::string> command{*terminal.Path, "-e", "/bin/sh", "-c", TerminalLine(program, arguments)};
    // The terminal stays open as long as the user likes: it is watched only for a failure at its
    // start, then left running (and reaped in the background when it ends).
    const core::TimeLimit watch(runtime_.ShutdownToken(), TerminalStartTime);
    int exitCode = 0;
    try {
        exitCode = co_await RunOnRuntimeAsync(receiver_, runtime_,
                                              core::process::RunLauncherAsync(std::move(command), watch.Token()),
                                              watch.Token());
    } catch (const core::OperationCanceledException&) {
        if (!watch.RanOut()) throw;
        co_return;
    } catch (const core::process::ProcessStartException& failure) {
        throw core::UserException(fmt::format("{} could not start: {}.", *terminal.Path, failure.code().message()));
    }
    if (exitCode != 0) {
        throw core::UserException(
            fmt::format("{} ended at once with exit code {}, so no terminal opened.", *terminal.Path, exitCode));
    }
}

std::unique_ptr<RunningCommand> ServiceProcesses::Start(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        LineHandler onLine, ExitHandler onExit) {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<RunningCommand>(
        core::process::LiveProcess::Start(runtime_, command, std::move(onLine), std::move(onExit)));
}

}  // namespace wrenhold::desktop
