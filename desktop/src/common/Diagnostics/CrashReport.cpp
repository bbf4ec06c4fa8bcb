#include "common/Diagnostics/CrashReport.h"

#include "core/diagnostics/DiagnosticLog.h"
#include "core/diagnostics/LogClock.h"
#include "core/diagnostics/ProgramInfo.h"
#include "core/diagnostics/SecretScrubber.h"
#include "core/paths/WrenholdLinks.h"

namespace wrenhold::desktop {

namespace diagnostics = core::diagnostics;

namespace {

constexpr std::string_view LineEnd = "\r\n";

}  // namespace

std::string CrashReport::Build(std::string_view applicationName, const std::exception_ptr& failure,
                               std::chrono::system_clock::time_point when, CrashThread thread, bool keptGoing,
                               const date::time_zone* zone) {
    const diagnostics::LogClock clock{[when] { return when; }, zone};
    std::string report = BeforeTime(applicationName);
    report += diagnostics::LocalStamp(clock, when);
    report += AfterTime(thread, keptGoing);
    report += diagnostics::DiagnosticLog::Describe(failure);
    report += LineEnd;
    return diagnostics::SecretScrubber::Scrub(report);
}

std::string CrashReport::Version() {
    const std::string& version = diagnostics::CurrentProgram().Version;
    return version.empty() ? std::string("unknown") : version;
}

std::string CrashReport::BeforeTime(std::string_view applicationName) {
    std::string text(applicationName);
    text += ' ';
    text += Version();
    text += LineEnd;
    text += "When: ";
    return text;
}

std::string CrashReport::AfterTime(CrashThread thread, bool keptGoing) {
    std::string text(LineEnd);
    text += "System: ";
    text += diagnostics::SystemDescription();
    text += LineEnd;
    text += "Where: ";
    text += thread == CrashThread::Screen ? "the screen's thread" : "a background thread";
    text += keptGoing ? "; the app kept going" : "; the app had to close";
    text += LineEnd;
    text += "Diagnostics log: ";
    const auto log = diagnostics::DiagnosticLog::OpenPath();
    text += log ? log->string() : std::string("off");
    text += LineEnd;
    text += "Support: ";
    text += core::WrenholdLinks::SupportMailbox;
    text += LineEnd;
    text += LineEnd;
    return text;
}

}  // namespace wrenhold::desktop
