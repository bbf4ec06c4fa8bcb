#include "common/ServiceControl/ServiceProcesses.h"

#include "core/UserException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wrenhold::desktop {
namespace {

const std::string Tool = "/opt/wrenhold/wrenhold";

// pkexec's own first line on standard error tells its refusals from the tool's own exit codes, which
// it hands on unchanged.
TEST(ElevatedRunTest, PkexecsOwnWordsTellItsRefusalsFromTheToolsCodes) {
    const struct {
        const char* Name;
        int ExitCode;
        std::string Errors;
        bool Ran;
    } cases[] = {
        {"dismissed", 126, "Error executing command as another user: Request dismissed\n", false},
        {"not authorised", 127,
         "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n", false},
        {"no agent", 127, "Error executing command as another user: No authentication agent found.\n", false},
        {"no terminal for the text agent", 127,
         "Error creating textual authentication agent: Error opening current controlling terminal for the process "
         "(`/dev/tty'): No such device or address\n",
         false},
        {"polkit unreachable", 127, "Error checking for authorization org.freedesktop.policykit.exec: GDBus.Error\n",
         false},
        {"the tool's 126 with nothing on standard error", 126, "", true},
        {"the tool's 126 with words of its own", 126, "could not write the unit\n", true},
        {"the tool's 127", 127, "wrenhold: command not found: ondrel\n", true},
        {"the tool quoting pkexec's words later", 126,
         "first\nError executing command as another user: Request dismissed\n", true},
        {"the tool's 1", 1, "Error executing command as another user: Not authorized\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const ServiceRun run = ServiceProcesses::ElevatedRun(Tool, c.ExitCode, "said\n", c.Errors);
        EXPECT_EQ(run, (ServiceRun{c.Ran, c.ExitCode, "said\n" + c.Errors}));
    }
}

TEST(ElevatedRunTest, APkexecThatCouldNotStartTheToolSaysSo) {
    for (const std::string& line : {"Error executing " + Tool + ": Permission denied",
                                    "Error accessing " + Tool + ": No such file or directory",
                                    std::string("Cannot run program wrenhold: No such file or directory"),
                                    "Error getting information about " + Tool + ": No such file or directory"}) {
        SCOPED_TRACE(line);
        try {
            static_cast<void>(ServiceProcesses::ElevatedRun(Tool, 127, "", line + "\n"));
            ADD_FAILURE() << "taken as a run";
        } catch (const core::UserException& failure) {
            EXPECT_EQ(std::string(failure.what()), "pkexec could not start " + Tool + " (" + line + ").");
        }
    }
}

}  // namespace
}  // namespace wrenhold::desktop
