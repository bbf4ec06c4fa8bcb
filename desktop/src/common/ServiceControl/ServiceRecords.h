#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <string>

namespace wrenhold::desktop {

// The state of an installed service as the service window shows it.
struct ServiceState {
    bool Installed = false;
    bool Running = false;
    // The state in words, shown after "is"; read only when installed.
    std::string Text;

    friend bool operator==(const ServiceState&, const ServiceState&) = default;
};

// What the service window controls: the service, and the words and verbs of the maker's tool for it.
struct ServiceTool {
    std::string Name;         // the word for what runs, in headings and messages
    std::string Command;      // the tool's first argument, naming the product
    std::string ServiceName;  // the installed service's name
    std::string RunCommand;   // the tool's verb that runs it in the foreground
    // Reads the service's current state, off the UI thread; may fail.
    std::function<QCoro::Task<ServiceState>()> Status;
};

// The outcome of a command run as an administrator.
struct ServiceRun {
    // The exit codes of a run that did not happen (Ran false).
    static constexpr std::int32_t PromptDeclined = 126;
    static constexpr std::int32_t NotAuthorised = 127;

    // False when nothing ran because no administrator agreed; ExitCode then says why: PromptDeclined
    // when the user turned the administrator prompt down, NotAuthorised when this user may not ask or
    // no authentication agent runs to ask.
    bool Ran = false;
    std::int32_t ExitCode = -1;
    // What the command wrote to standard output and standard error; pkexec's own words when it ran
    // nothing.
    std::string Output;

    friend bool operator==(const ServiceRun&, const ServiceRun&) = default;
};

}  // namespace wrenhold::desktop
