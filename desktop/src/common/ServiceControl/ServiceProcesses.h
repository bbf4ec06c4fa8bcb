#pragma once

#include "common/ServiceControl/ServiceRecords.h"
#include "common/ServiceControl/ToolLookup.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core {
class Runtime;
}
namespace wrenhold::core::process {
class LiveProcess;
}

namespace wrenhold::desktop {

// A program started by ServiceProcesses::Start; destroying it stops the program.
class RunningCommand {
public:
    explicit RunningCommand(std::unique_ptr<core::process::LiveProcess> process) noexcept;
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    ~RunningCommand();

    // Kills the program and everything it started in its process group; nothing once it has ended.
    void Stop() noexcept;
    // The program's process group.
    [[nodiscard]] int ProcessGroup() const noexcept;

private:
    std::unique_ptr<core::process::LiveProcess> process_;
};

// How the service window runs the maker's tool on Linux: found beside the program or on PATH, run as
// an administrator through pkexec, shown in an administrator terminal through sudo, or run here with
// its output live. Every program gets an argument list; no shell reads one, but the line the
// administrator terminal runs, whose every word is quoted. PATH is read afresh on every call.
class ServiceProcesses {
public:
    // Called with each line the program writes, without its end; `finished` is false for the line
    // being written, which the next call replaces (see LiveProcess).
    using LineHandler = std::function<void(std::string line, bool finished)>;
    using ExitHandler = std::function<void(int exitCode)>;

    // How long a terminal program is watched after its start: one that ends within it with a code
    // other than 0 could not open the terminal; one that runs on has opened it.
    static constexpr std::chrono::seconds TerminalStartTime{2};

    // The tool is looked for beside the program in programFolder (see ToolLookup). The runtime runs
    // the programs' waits and reads and must outlive this object.
    ServiceProcesses(core::Runtime& runtime, std::filesystem::path programFolder);
    ServiceProcesses(const ServiceProcesses&) = delete;
    ServiceProcesses& operator=(const ServiceProcesses&) = delete;
    ~ServiceProcesses();

    // The tool, looked for afresh for this user (see ToolLookup).
    [[nodiscard]] ToolSearch FindWrenhold() const;
    // The folders looked in before PATH, for the words that say where the tool was looked for.
    [[nodiscard]] std::vector<std::filesystem::path> ToolFolders() const;

    // Runs the program with the arguments as an administrator through pkexec, and gives what it came
    // to (see ElevatedRun). Fails with a user-worded exception when there is no pkexec that only an
    // administrator can change, or when pkexec could not start the program.
    [[nodiscard]] QCoro::Task<ServiceRun> RunElevatedAsync(std::string program, std::vector<std::string> arguments,
                                                           core::CancelToken token);

    // What a pkexec run of the program came to, from pkexec's exit code and what was written. pkexec
    // hands on the program's own exit code, and uses 126 and 127 itself, so its codes are told from
    // the program's by its own message on standard error: a prompt turned down (126) or no
    // administrator who could be asked (127) did not run the program (Ran false), and a program
    // pkexec could not start is a user-worded exception. The output is kept in every case.
    [[nodiscard]] static ServiceRun ElevatedRun(const std::string& program, int exitCode, std::string output,
                                                const std::string& errors);

    // Opens the system's terminal running the program with the arguments under sudo, then the user's
    // shell, and waits only TerminalStartTime for it. Fails with a user-worded exception when there is
    // no terminal, or when it cannot start or ends at once with a failure.
    [[nodiscard]] QCoro::Task<> OpenAdminTerminalAsync(std::string program, std::vector<std::string> arguments);

    // The line the administrator terminal runs.
    [[nodiscard]] static std::string TerminalLine(const std::string& program, const std::vector<std::string>& arguments);

    // Starts the program as a child of this one that dies with it; the handlers are called on
    // background threads (see LiveProcess). Throws when it cannot start.
    [[nodiscard]] std::unique_ptr<RunningCommand> Start(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        LineHandler onLine, ExitHandler onExit);

private:
    core::Runtime& runtime_;
    std::filesystem::path programFolder_;
    // What the runtime's results come back to.
    QObject receiver_;
};

}  // namespace wrenhold::desktop
