#include "app/ViewModels/OpenCommand.h"

#include "common/Async/UnobservedFailure.h"

namespace wrenhold::desktop {
namespace {

// The action is a parameter, so the coroutine's frame holds its own copy.
QCoro::Task<> OpenAsync(std::function<void()> open) {
    open();
    co_return;
}

}  // namespace

std::unique_ptr<AsyncCommand> MakeOpenCommand(std::function<void()> open, AsyncCommand::Condition condition) {
    return std::make_unique<AsyncCommand>(
        [open = std::move(open)] { return OpenAsync(open); },
        [](const std::exception_ptr& failure) { ReportUnobservedFailure("Opening a page", failure); },
        std::move(condition));
}

}  // namespace wrenhold::desktop
