#pragma once

#include <functional>
#include <memory>

namespace wrenhold::desktop {

class AsyncCommand;

// A command that opens something at once, such as a monitor's page from the overview. A failure of
// the opening goes to the unobserved-failure report; no exception leaves the command.
[[nodiscard]] std::unique_ptr<AsyncCommand> MakeOpenCommand(std::function<void()> open);

}  // namespace wrenhold::desktop
