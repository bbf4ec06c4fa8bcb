#include "common/Async/UnobservedFailure.h"

#include "core/diagnostics/DiagnosticLog.h"

#include <string>

namespace wrenhold::desktop {

void ReportUnobservedFailure(std::string_view doing, const std::exception_ptr& failure) noexcept {
    using core::diagnostics::DiagnosticLog;
    if (!DiagnosticLog::IsOn()) {
        return;
    }
    try {
        std::string text(doing);
        text += " failed: ";
        text += DiagnosticLog::Describe(failure);
        DiagnosticLog::Write("Desktop", text);
    } catch (...) {
        // Out of memory while wording the failure: the log stays without it.
    }
}

}  // namespace wrenhold::desktop
