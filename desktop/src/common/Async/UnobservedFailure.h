#pragma once

#include <exception>
#include <string_view>

namespace wrenhold::desktop {

// Takes a failure that no one awaited, with what the failing work was doing. Must not throw.
using UnobservedFailureHandler = void (*)(std::string_view doing, const std::exception_ptr& failure) noexcept;

// Where a failure goes that no one awaited: a detached task's, or a command's failure handler that
// failed itself. It goes to the handler that crash handling installed; before that, it is written
// to the diagnostics log. Safe on any thread; never throws.
void ReportUnobservedFailure(std::string_view doing, const std::exception_ptr& failure) noexcept;

// Makes the handler take every later unobserved failure. Safe on any thread.
void HandleUnobservedFailuresWith(UnobservedFailureHandler handler) noexcept;

}  // namespace wrenhold::desktop
