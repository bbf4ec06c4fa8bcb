#include "common/Diagnostics/CrashHandler.h"

#include "common/Async/DetachedTask.h"
#include "common/Async/UnobservedFailure.h"
#include "common/Diagnostics/CrashReport.h"
#include "common/Diagnostics/FatalSignals.h"
#include "common/Diagnostics/LogsFolder.h"
#include "common/Views/ModalWindow.h"
#include "common/Views/OwnerWindow.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/diagnostics/SecretScrubber.h"
#include "core/io/FileIo.h"
#include "core/text/Text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using core::diagnostics::DiagnosticLog;

const QUrl CrashWindowUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/CrashWindow.qml"));

// What Attach keeps for the life of the process. The name is set once, before any thread that may
// crash reads it; the rest is used on the UI thread only.
struct Attached {
    std::string Name = "Wrenhold";
    QPointer<QQmlEngine> Engine;
    CrashHandler::WindowFunction MainWindow;
    bool Showing = false;  // a crash window is open
};

Attached& State() {
    static Attached state;
    return state;
}

[[noreturn]] void OnTerminate() noexcept {
    CrashHandler::OnUnhandled(std::current_exception());
    std::abort();
}

void ShowDetached(QWindow& owner, const std::string& report, bool closedLastTime) {
    RunDetached(CrashHandler::ShowAsync(owner, QString::fromStdString(report), closedLastTime),
                "Showing the crash window");
}

}  // namespace

void CrashHandler::Attach(std::string applicationName, QQmlEngine& engine, WindowFunction mainWindow) {
    Attached& state = State();
    state.Name = std::move(applicationName);
    state.Engine = &engine;
    state.MainWindow = std::move(mainWindow);
    std::set_terminate(OnTerminate);
    HandleUnobservedFailuresWith(&CrashHandler::OnUnobserved);
    FatalSignals::Install();
    PrepareForSignals();
    QMetaObject::invokeMethod(&engine, &CrashHandler::ShowLastCrashWhenOpen, Qt::QueuedConnection);
}

CrashThread CrashHandler::CallersThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread() ? CrashThread::Screen
                                                                                        : CrashThread::Background;
}

std::string CrashHandler::Save(std::string_view applicationName, const std::exception_ptr& failure, bool keptGoing,
                               const std::optional<fs::path>& folder) {
    std::string report = CrashReport::Build(applicationName, failure, std::chrono::system_clock::now(),
                                            CallersThread(), keptGoing);
    const std::optional<fs::path> stored = DiagnosticLog::SaveCrash(report, folder);
    if (!keptGoing && stored) {
        try {
            core::ReplaceFile(LastCrashFile(folder), stored->string(), core::FileAccess::UserOnly);
        } catch (const fs::filesystem_error&) {
            // The report stays in its file; only the next start will not show it.
        }
    }
    return report;
}

fs::path CrashHandler::LastCrashFile(const std::optional<fs::path>& folder) {
    return (folder ? *folder : LogsFolder::Path()) / ("last-crash-" + DiagnosticLog::AppName() + ".txt");
}

std::optional<std::string> CrashHandler::TakeLastCrash(const std::optional<fs::path>& folder) {
    try {
        const fs::path pointer = LastCrashFile(folder);
        if (!fs::exists(pointer)) return std::nullopt;
        const fs::path report(text::Trim(core::ReadFileBytes(pointer)));
        fs::remove(pointer);
        if (report.empty() || !fs::is_regular_file(report)) return std::nullopt;
        return core::ReadFileBytes(report);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

QWindow* CrashHandler::Owner() {
    const Attached& state = State();
    if (!state.MainWindow) return nullptr;
    return OwnerWindow(state.MainWindow());
}

QCoro::Task<> CrashHandler::ShowAsync(QWindow& owner, QString report, bool closedLastTime) {
    Attached& state = State();
    if (state.Showing) co_return;
    state.Showing = true;
    try {
        if (!state.Engine) throw std::logic_error("The crash handler has no engine to make the crash window with.");
        const WindowPointer window = ModalWindow::Make(*state.Engine, CrashWindowUrl,
                                                       {{QStringLiteral("applicationName"), QString::fromStdString(state.Name)},
                                                        {QStringLiteral("details"), report},
                                                        {QStringLiteral("closedLastTime"), closedLastTime}});
        co_await ModalWindow::ShowAsync(*window, owner);
    } catch (const std::exception& failure) {
        DiagnosticLog::Error("Crash", "Showing the crash window", failure);
    }
    state.Showing = false;
}

void CrashHandler::OnScreenError(const std::exception_ptr& failure) noexcept {
    QWindow* owner = nullptr;
    try {
        owner = Owner();
    } catch (const std::exception& ownerFailure) {
        DiagnosticLog::Error("Crash", "Finding the window to show a crash over", ownerFailure);
    }
    if (owner == nullptr) {
        // Nothing to show the report over: the program ends, and the pointer file brings the
        // report up at the next start.
        OnUnhandled(failure);
        std::abort();
    }
    try {
        const std::string report = Save(State().Name, failure, true);
        ShowDetached(*owner, report, false);
    } catch (...) {
        ReportUnobservedFailure("Handling a failure of the screen's thread", std::current_exception());
    }
}

void CrashHandler::OnUnhandled(const std::exception_ptr& failure) noexcept {
    if (!failure || !FatalSignals::ClaimEnd()) return;
    try {
        (void)Save(State().Name, failure, false);
    } catch (...) {
        // Out of memory while building the report: the process ends without one.
    }
}

void CrashHandler::OnUnobserved(std::string_view doing, const std::exception_ptr& failure) noexcept {
    if (!DiagnosticLog::IsOn()) return;
    try {
        std::string text = "A background task (";
        text += doing;
        text += ") failed: ";
        text += DiagnosticLog::Describe(failure);
        DiagnosticLog::Write("Task", text);
    } catch (...) {
        // Out of memory while wording the failure: the log stays without it.
    }
}

void CrashHandler::ShowLastCrashWhenOpen() {
    const Attached& state = State();
    QWindow* main = state.MainWindow ? state.MainWindow() : nullptr;
    if (main == nullptr) return;
    if (main->isVisible()) {
        ShowLastCrash(*main);
        return;
    }
    auto opened = std::make_shared<QMetaObject::Connection>();
    *opened = QObject::connect(main, &QWindow::visibleChanged, main, [main, opened](bool visible) {
        if (!visible) return;
        QObject::disconnect(*opened);
        ShowLastCrash(*main);
    });
}

void CrashHandler::ShowLastCrash(QWindow& owner) {
    if (const std::optional<std::string> report = TakeLastCrash()) ShowDetached(owner, *report, true);
}

void CrashHandler::PrepareForSignals() noexcept {
    const Attached& state = State();
    if (!state.Engine) return;
    try {
        using core::diagnostics::SecretScrubber;
        const fs::path folder = LogsFolder::Path();
        FatalSignals::Prepare(SecretScrubber::Scrub(CrashReport::BeforeTime(state.Name)),
                              SecretScrubber::Scrub(CrashReport::AfterTime(CrashThread::Screen, false)),
                              SecretScrubber::Scrub(CrashReport::AfterTime(CrashThread::Background, false)), folder,
                              LastCrashFile(folder));
    } catch (const std::exception& failure) {
        DiagnosticLog::Error("Crash", "Preparing the report of a fatal signal", failure);
    }
}

}  // namespace wrenhold::desktop
