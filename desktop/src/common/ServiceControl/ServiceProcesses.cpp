#include "common/ServiceControl/ServiceProcesses.h"

#include "common/Async/RuntimeBridge.h"
#include "common/ServiceControl/ServiceCommandLine.h"
#include "common/ServiceControl/ToolLookup.h"
#include "core/UserException.h"
#include "core/process/ChildProcess.h"
#include "core/process/LiveProcess.h"
#include "core/runtime/Runtime.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#pragma GCC diagnostic pop

#include <utility>

namespace wrenhold::desktop {
namespace {

// pkexec's codes for a run that never started: the prompt was turned down, or no one could be asked.
constexpr int PromptDeclined = 126;
constexpr int NotAuthorised = 127;

std::string Combined(std::string output, const std::string& errors) {
    if (!output.empty() && !errors.empty() && output.back() != '\n') output += '\n';
    return output + errors;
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

std::optional<std::string> ServiceProcesses::FindWrenhold() const {
    return ToolLookup::FindWrenhold(programFolder_, ToolLookup::PathVariable());
}

std::vector<std::filesystem::path> ServiceProcesses::ToolFolders() const {
    return ToolLookup::ToolFolders(programFolder_);
}

QCoro::Task<ServiceRun> ServiceProcesses::RunElevatedAsync(std::string program, std::vector<std::string> arguments,
                                                           core::CancelToken token) {
    const std::optional<std::string> pkexec = ToolLookup::FindOnPath("pkexec", ToolLookup::PathVariable());
    if (!pkexec) {
        throw core::UserException("pkexec, which asks for an administrator, is not installed here (install the "
                                  "pkexec package).");
    }
    std::vector<std::string> command{*pkexec, std::move(program)};
    command.insert(command.end(), std::make_move_iterator(arguments.begin()),
                   std::make_move_iterator(arguments.end()));
    core::process::ProcessOutput ran = co_await RunOnRuntimeAsync(
        receiver_, runtime_, core::process::RunProcessAsync(std::move(command), token), token);
    if (ran.ExitCode == PromptDeclined) co_return ServiceRun{false, PromptDeclined, ""};
    std::string output = Combined(std::move(ran.Output), ran.Errors);
    if (ran.ExitCode == NotAuthorised) co_return ServiceRun{false, NotAuthorised, std::move(output)};
    co_return ServiceRun{true, ran.ExitCode, std::move(output)};
}

std::string ServiceProcesses::TerminalLine(const std::string& program, const std::vector<std::string>& arguments) {
    // The user's shell follows, so that the terminal stays open with what the command said.
    return "sudo -- " + ServiceCommandLine::Text(program, arguments, false) + "; exec \"${SHELL:-/bin/sh}\"";
}

void ServiceProcesses::OpenAdminTerminal(const std::string& program, const std::vector<std::string>& arguments) {
    const std::optional<std::string> terminal =
        ToolLookup::FindOnPath("x-terminal-emulator", ToolLookup::PathVariable());
    if (!terminal) {
        throw core::UserException("No terminal program (x-terminal-emulator) is installed here.");
    }
    std::vector<std::string> command{*terminal, "-e", "/bin/sh", "-c", TerminalLine(program, arguments)};
    // The terminal stays open as long as the user likes; nothing waits for it.
    boost::asio::co_spawn(runtime_.NewStrand(),
                          core::process::RunLauncherAsync(std::move(command), runtime_.ShutdownToken()),
                          boost::asio::detached);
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
