#include "monitor/service/MonitorServiceInstaller.h"

#include "core/text/Text.h"
#include "monitor/MonitorException.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

namespace wrenhold::monitor::service {
namespace {

using core::process::ProcessResult;
using core::process::ProcessRunner;

// Key and value lines such as "ActiveState=active": the key is what stands before the first separator
// (which must not open the line), both trimmed; lines without one are skipped. Keys count case, and
// the first value of a key stays.
std::map<std::string, std::string, std::less<>> Values(std::string_view output, char separator) {
    std::map<std::string, std::string, std::less<>> values;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        const std::size_t at = line.find(separator);
        if (at == std::string_view::npos || at == 0) continue;
        values.emplace(std::string(text::Trim(line.substr(0, at))), std::string(text::Trim(line.substr(at + 1))));
    }
    return values;
}

std::string ValueOf(const std::map<std::string, std::string, std::less<>>& values, std::string_view key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

MonitorServiceState LinuxState(std::string_view active, std::string_view sub) {
    if (active == "active" || active == "reloading") return MonitorServiceState::Running;
    if (active == "activating") {
        return sub == "auto-restart" ? MonitorServiceState::Failed : MonitorServiceState::Starting;
    }
    if (active == "deactivating") return MonitorServiceState::Stopping;
    if (active == "failed") return MonitorServiceState::Failed;
    return MonitorServiceState::Stopped;
}

// systemctl's two words for the unit, such as "active (running)". A tool that did not run to its end
// says nothing, which reads as stopped.
MonitorServiceStatus LinuxStatus(const ProcessResult& result) {
    const auto values = Values(result.Output, '=');
    const std::string active = ValueOf(values, "ActiveState");
    const std::string sub = ValueOf(values, "SubState");
    return MonitorServiceStatus{LinuxState(active, sub), sub.empty() ? active : active + " (" + sub + ")"};
}

}  // namespace

MonitorServiceInstaller::MonitorServiceInstaller(ServiceToolRunner runner, std::optional<bool> privileged)
    : runner_(runner ? std::move(runner)
                     : ServiceToolRunner([](const std::string& file, const std::vector<std::string>& arguments,
                                            const std::optional<std::string>& input) {
                           return ProcessRunner().Run(file, arguments, input);
                       })),
      privileged_(privileged.value_or(::geteuid() == 0)) {}

MonitorServiceStatus MonitorServiceInstaller::Status(const MonitorServiceLayout& layout) const {
    switch (layout.Platform) {
        case ServicePlatform::Windows:
            throw MonitorException("The state of a Windows service can only be read on Windows.");
        case ServicePlatform::Mac:
            throw MonitorException("The state of a Mac launch daemon can only be read on a Mac.");
        case ServicePlatform::Linux:
            break;
    }
    // The name goes to systemctl as an argument: one that is not a service's name (one starting with a
    // dash would be read as an option) is refused before anything runs.
    MonitorServiceLayout::CheckName(layout.Name);
    std::error_code ignored;
    if (!layout.DefinitionPath || !std::filesystem::exists(*layout.DefinitionPath, ignored)) {
        return MonitorServiceStatus{MonitorServiceState::NotInstalled, ""};
    }
    return LinuxStatus(
        runner_("systemctl", {"show", layout.Name, "--property=ActiveState", "--property=SubState"}, std::nullopt));
}

}  // namespace wrenhold::monitor::service
