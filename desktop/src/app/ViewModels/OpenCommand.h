#pragma once

#include "common/Commands/AsyncCommand.h"

#include <functional>
#include <memory>

namespace wrenhold::desktop {

// A command that opens something at once, such as a monitor's page from the overview, when its
// condition (if any) allows. A failure of the opening goes to the unobserved-failure report; no
// exception leaves the command.
[[nodiscard]] std::unique_ptr<AsyncCommand> MakeOpenCommand(std::function<void()> open,
                                                            AsyncCommand::Condition condition = {});

}  // namespace wrenhold::desktop
