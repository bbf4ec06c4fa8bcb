#pragma once

#include "common/ServiceControl/ServiceRecords.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QObject>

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
    using LineHandler = std::function<void(std::string line)>;
    using ExitHandler = std::function<void(int exitCode)>;

    // The tool is looked for beside the program in programFolder (see ToolLookup). The runtime runs
    // the programs' waits and reads and must outlive this object.
    ServiceProcesses(core::Runtime& runtime, std::filesystem::path programFolder);
    ServiceProcesses(const ServiceProcesses&) = delete;
    ServiceProcesses& operator=(const ServiceProcesses&) = delete;
    ~ServiceProcesses();

    // The tool's full path, or none.
    [[nodiscard]] std::optional<std::string> FindWrenhold() const;
    // The folders looked in before PATH, for the words that say where the tool was looked for.
    [[nodiscard]] std::vector<std::filesystem::path> ToolFolders() const;

    // Runs the program with the arguments as an administrator through pkexec, and gives its exit code
    // and what it wrote (through pipes). Fails with a user-worded exception when pkexec is missing.
    [[nodiscard]] QCoro::Task<ServiceRun> RunElevatedAsync(std::string program, std::vector<std::string> arguments,
                                                           core::CancelToken token);

    // Opens the system's terminal running the program with the arguments under sudo, then the user's
    // shell, and does not wait for it. Fails with a user-worded exception when there is no terminal.
    void OpenAdminTerminal(const std::string& program, const std::vector<std::string>& arguments);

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
