#pragma once

#include <chrono>
#include <exception>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace wrenhold::desktop {

// The thread a failure happened on: the screen's (the Qt thread, which runs the windows) or any
// other.
enum class CrashThread { Screen, Background };

// The text of a crash report: what a user copies into a mail to support, with secrets scrubbed out.
// Every line ends with CR LF:
//
//     Wrenhold Ondrel 0.1.0
//     When: 2024-03-05 19:37:09 +05:30
//     System: Linux 6.1.0-18-amd64 #1 SMP ... (x86_64), glibc 2.36, libstdc++ 12
//     Where: the screen's thread; the app kept going
//     Diagnostics log: off
//     Support: support@wrenhold.example
//
//     std::runtime_error: ...
class CrashReport {
public:
    // The whole report for the failure on the thread at `when` in the zone (null: the computer's
    // own zone), passed through the secret scrubber.
    [[nodiscard]] static std::string Build(std::string_view applicationName, const std::exception_ptr& failure,
                                           std::chrono::system_clock::time_point when, CrashThread thread,
                                           bool keptGoing, const date::time_zone* zone = nullptr);

    // The program's version in three parts, or "unknown".
    [[nodiscard]] static std::string Version();

    // The report's first line and its line end, then "When: ": what comes before the time.
    [[nodiscard]] static std::string BeforeTime(std::string_view applicationName);
    // The line end of the time's line, then the lines from "Where: " to the empty line: what comes
    // between the time and the failure's description.
    [[nodiscard]] static std::string AfterTime(CrashThread thread, bool keptGoing);
};

}  // namespace wrenhold::desktop
