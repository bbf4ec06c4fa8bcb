#pragma once

#include "common/Diagnostics/CrashReport.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QQmlEngine;
class QWindow;

namespace wrenhold::desktop {

// Catches every unexpected failure of the desktop program, stores it as a scrubbed crash report and
// shows it in the crash window: at once when the program can go on, or at the next start when it
// had to close.
//
// - A failure that escapes an event handler on the UI thread (GuardedApplication hands it over):
//   with a window to show over, the report is saved and shown, and the program goes on; without
//   one, the report is saved, the last-crash pointer file names it, and the program ends.
// - A C++ failure that no code catches on any thread (std::terminate), or a fatal signal: the
//   report is saved, the pointer file names it, and the process ends.
// - A background task's failure that nobody awaited (ReportUnobservedFailure): a line in the
//   diagnostics log, nothing more.
// - At the next start, once the main window is open, the report that the pointer file names is
//   shown and the pointer file is deleted.
//
// Reports and the pointer file ("last-crash-<program's file-safe name>.txt", holding the report's
// full path) lie in the logs folder unless a caller names another folder.
class CrashHandler {
public:
    using WindowFunction = std::function<QWindow*()>;

    // Keeps the application name (for reports, window titles and the mail subject), the engine that
    // makes the crash window and the function that gives the main window (none while there is
    // none); installs the process-wide handlers, once; then posts ShowLastCrashWhenOpen to the UI
    // thread. On the UI thread, once the application exists; the engine must outlive the program's
    // windows.
    static void Attach(std::string applicationName, QQmlEngine& engine, WindowFunction mainWindow);

    // The thread the caller runs on: the screen's when it is the application's own thread, which
    // runs the windows; a background thread otherwise, and before the application exists.
    [[nodiscard]] static CrashThread CallersThread();

    // Builds the report for now on the caller's thread, stores it with DiagnosticLog::SaveCrash in
    // the folder and, when the program does not keep going and the report was stored, writes the
    // report's path into the pointer file of that folder (an input/output or access error doing so
    // is ignored). Gives the report's text in every case.
    static std::string Save(std::string_view applicationName, const std::exception_ptr& failure, bool keptGoing,
                            const std::optional<std::filesystem::path>& folder = std::nullopt);

    // The pointer file's path in the folder.
    [[nodiscard]] static std::filesystem::path LastCrashFile(
        const std::optional<std::filesystem::path>& folder = std::nullopt);

    // The report that the pointer file names, or none: without a pointer file, none; else the
    // pointer file is read (its white space trimmed) and deleted, and the report is given when it
    // still exists. Any input/output or access error gives none.
    [[nodiscard]] static std::optional<std::string> TakeLastCrash(
        const std::optional<std::filesystem::path>& folder = std::nullopt);

    // The window a crash window shows over (see OwnerWindow); none before Attach.
    [[nodiscard]] static QWindow* Owner();

    // Shows the report in a crash window, modally over the owner, and ends when it closes. While
    // one crash window shows, another call shows nothing and ends at once. A failure to make or
    // show the window goes to the diagnostics log. UI thread only.
    static QCoro::Task<> ShowAsync(QWindow& owner, QString report, bool closedLastTime);

    // A failure that escaped an event handler on the UI thread; see above.
    static void OnScreenError(const std::exception_ptr& failure) noexcept;

    // A failure that ends the process, on any thread: saves its report with the pointer file unless
    // another failure already claimed the process's end. Nothing for a null failure.
    static void OnUnhandled(const std::exception_ptr& failure) noexcept;

    // A background task's failure that nobody awaited: written to the diagnostics log under "Task".
    static void OnUnobserved(std::string_view doing, const std::exception_ptr& failure) noexcept;

    // Runs once on the UI thread after start-up: without a main window nothing happens (the pointer
    // file stays for a later start); with a visible one, ShowLastCrash over it; else ShowLastCrash
    // over it when it first opens.
    static void ShowLastCrashWhenOpen();

    // Takes the last crash's report and, when there is one, shows it over the owner as a crash of
    // the last run.
    static void ShowLastCrash(QWindow& owner);

    // Brings what a fatal signal's report says of the diagnostics log up to date, after the log
    // was turned on or off. Does nothing before Attach.
    static void PrepareForSignals() noexcept;
};

}  // namespace wrenhold::desktop
