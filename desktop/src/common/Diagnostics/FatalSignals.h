#pragma once

#include <filesystem>
#include <string>

namespace wrenhold::desktop {

// The last words of a process that faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or aborts (SIGABRT):
// the handler writes a crash report and the last-crash pointer file that names it, using only calls
// that are safe inside a signal handler, then raises the signal again with its default action, so
// the process ends as it would have ended without the handler (with its exit status, and a core
// dump where the system keeps them).
//
// Nothing can be allocated, formatted or scrubbed in the handler, so the report's fixed text is
// prepared beforehand; the handler adds the time, the signal and the stack's frames. It does not
// prune older crash files; the next report saved by DiagnosticLog::SaveCrash does.
class FatalSignals {
public:
    // Installs the handlers, once per process, with an alternate stack for the calling thread, which
    // must be the screen's: a stack overflow there still leaves a report, and a report names a
    // signal on that thread as the screen's and one on any other as a background thread's.
    static void Install();

    // What the handler writes from now on: the report's text before the time, and between the time
    // and the description of the signal, one for a signal on the screen's thread and one for any
    // other (all already scrubbed); the folder of the crash file and the pointer file's path. The
    // offset of local time from UTC is taken now.
    static void Prepare(std::string beforeTime, std::string afterTimeOnScreen, std::string afterTimeInBackground,
                        const std::filesystem::path& folder, const std::filesystem::path& pointerFile);

    // Claims the one report of a process that is about to end: true for the first caller only. A
    // failure that ends the process claims it before saving its report, so that the abort that
    // follows writes no second one. Safe in a signal handler.
    [[nodiscard]] static bool ClaimEnd() noexcept;
};

}  // namespace wrenhold::desktop
