#pragma once

#include <exception>
#include <string_view>

namespace wrenhold::desktop {

// Where a failure goes that no one awaited: a detached task's, or a command's failure handler that
// failed itself. It is written to the diagnostics log; crash handling takes it from here. Safe on
// any thread; never throws.
void ReportUnobservedFailure(std::string_view doing, const std::exception_ptr& failure) noexcept;

}  // namespace wrenhold::desktop
