#pragma once

#include "core/process/ProcessRunner.h"
#include "monitor/service/MonitorServiceLayout.h"
#include "monitor/service/MonitorServiceStatus.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::monitor::service {

// Runs a command-line tool: file, arguments (each passed as it is), optional input.
using ServiceToolRunner = std::function<core::process::ProcessResult(
    const std::string& file, const std::vector<std::string>& arguments, const std::optional<std::string>& input)>;

// Tells the state of an installed collector service from its layout. On Linux that is the unit file's
// presence and what systemctl says of the unit. Reading the state of a Windows or macOS service needs
// that system's own service manager, which this build does not include. Holds no changing state; Status
// may be called from any thread and blocks while the tool runs.
class MonitorServiceInstaller {
public:
    // The runner defaults to ProcessRunner with its time limit; privileged defaults to whether this
    // process runs as root.
    explicit MonitorServiceInstaller(ServiceToolRunner runner = {}, std::optional<bool> privileged = std::nullopt);

    // Whether this process may change services (reading the state does not need it).
    [[nodiscard]] bool Privileged() const noexcept { return privileged_; }

    // The service's state; throws MonitorException for a layout of another platform or with a name
    // that is not a service's name. Whatever the runner throws passes through.
    [[nodiscard]] MonitorServiceStatus Status(const MonitorServiceLayout& layout) const;

private:
    ServiceToolRunner runner_;
    bool privileged_;
};

}  // namespace wrenhold::monitor::service
