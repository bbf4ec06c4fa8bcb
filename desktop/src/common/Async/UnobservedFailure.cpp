#include "common/Async/UnobservedFailure.h"

#include "core/diagnostics/DiagnosticLog.h"

#include <atomic>
#include <string>

namespace wrenhold::desktop {
namespace {

std::atomic<UnobservedFailureHandler> installed{nullptr};

}  // namespace

void ReportUnobservedFailure(std::string_view doing, const std::exception_ptr& failure) noexcept {
    if (const UnobservedFailureHandler handler = installed.load(); handler != nullptr) {
        handler(doing, failure);
        return;
    }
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

void HandleUnobservedFailuresWith(UnobservedFailureHandler handler) noexcept {
    installed.store(handler);
}

}  // namespace wrenhold::desktop
