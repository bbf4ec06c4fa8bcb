// The nine actions this program offers the assistant, and the record that binds them to the main
// window's model.
#include "app/ViewModels/OndrelActions.h"

#include <utility>

namespace wrenhold::desktop {

namespace {

// The arguments object of an action that takes none.
constexpr const char* NoArguments = R"({"type":"object","properties":{}})";

std::vector<assistant::AssistantAction> MakeActions() {
    return {
        {.Name = "list_monitors",
         .Description = "Lists every monitor of the project, with its kind, what it watches, its group, how it is "
                        "and what its latest check found.",
         .Parameters = NoArguments},
        {.Name = "select_monitor",
         .Description = "Picks a monitor in the list, so its page is on show and the other actions read it.",
         .Parameters = R"({"type":"object","properties":{"name":{"type":"string","description":"The monitor's )"
                       R"(name in the project."}},"required":["name"]})"},
        {.Name = "read_monitor",
         .Description = "Reads the monitor on show: its kind, what it watches, its settings, its latest check with "
                        "every detail, and its ondrel.",
         .Parameters = NoArguments},
        {.Name = "check_monitor",
         .Description = "Checks the monitor on show here and now, as Check now does, and gives back what was "
                        "found. It only reads and connects; nothing changes.",
         .Parameters = NoArguments},
        {.Name = "read_history",
         .Description = "Reads the monitor on show's checks over the hours chosen on its page, the newest first, "
                        "from the history store when the project has one, or the checks run here.",
         .Parameters = R"({"type":"object","properties":{"count":{"type":"integer","description":"How many )"
                       R"(checks, up to 30."}}})"},
        {.Name = "heartbeat_address",
         .Description = "Shows the address a heartbeat monitor is called at and the one line a script or job adds "
                        "to call it.",
         .Parameters = R"({"type":"object","properties":{"name":{"type":"string","description":"The heartbeat's )"
                       R"(name. Left out, the monitor on show."}}})"},
        {.Name = "host_install",
         .Description = "Shows what installs a host's agent: the listener's address, its certificate's fingerprint "
                        "when it serves https, the token's hash the project keeps, and the install lines for "
                        "Windows, Linux and the plain command.",
         .Parameters = R"({"type":"object","properties":{"name":{"type":"string","description":"The host's )"
                       R"(name. Left out, the monitor on show."}}})"},
        {.Name = "read_host",
         .Description = "Reads the host on show's latest report from the history store, with its CPU, memory, "
                        "drives, services, processes and event log errors, and the lowest, highest and last CPU, "
                        "memory and free disk over the hours chosen on its page.",
         .Parameters = NoArguments},
        {.Name = "read_alerts",
         .Description = "Reads the project's open alerts, each with its monitor, rule, state and message.",
         .Parameters = NoArguments},
    };
}

}  // namespace

const std::vector<assistant::AssistantAction>& OndrelActions::Actions() {
    static const std::vector<assistant::AssistantAction> actions = MakeActions();
    return actions;
}

AssistantActions OndrelActions::Create(MainViewModel& main) {
    return {.Offered = Actions(),
            .Run = [&main](assistant::AssistantCall call, core::CancelToken) {
                return RunAsync(main, std::move(call));
            }};
}

}  // namespace wrenhold::desktop
