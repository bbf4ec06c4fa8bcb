#include "core/diagnostics/DiagnosticLog.h"

#include "core/diagnostics/FailureText.h"
#include "core/diagnostics/LogFiles.h"
#include "core/diagnostics/ProgramInfo.h"
#include "core/diagnostics/SecretScrubber.h"
#include "core/io/FileIo.h"
#include "core/paths/WrenholdPaths.h"
#include "core/text/Text.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace wrenhold::core::diagnostics {
namespace {

namespace fs = std::filesystem;

constexpr int KeptOlderFiles = 9;

// The process-wide state. The gate guards the writer and the path; Open mirrors "a writer is
// there" so that Write can return early without the gate.
struct State {
    std::mutex Gate;
    std::atomic<bool> Open{false};
    std::unique_ptr<AppendFile> Writer;
    std::optional<fs::path> Path;

    // The clock has a lock of its own, so that reading it never waits for a write to the file.
    [[nodiscard]] std::shared_ptr<const LogClock> Clock() {
        const std::lock_guard lock(clockGate_);
        return clock_;
    }
    void SetClock(std::shared_ptr<const LogClock> clock) {
        const std::lock_guard lock(clockGate_);
        clock_ = std::move(clock);
    }

private:
    std::mutex clockGate_;
    std::shared_ptr<const LogClock> clock_ = std::make_shared<const LogClock>();
};

// Outside State, so that a signal handler reaches it without the first-use initialisation of State.
std::atomic<std::uint32_t> crashCounter{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

fs::path DefaultFolder() {
    return WrenholdPaths::AppDataFolder() / "logs";
}

std::string ProcessId() {
    return std::to_string(::getpid());
}

std::vector<std::string> HeaderLines(const LogClock& clock) {
    const ProgramInfo& program = CurrentProgram();
    return {
        "Wrenhold diagnostics log for " + (program.Name.empty() ? std::string("wrenhold") : program.Name) + " " +
            (program.Version.empty() ? std::string("unknown") : program.Version),
        "Started " + LocalStamp(clock, clock.Now()) + ", process " + ProcessId(),
        "System: " + SystemDescription(),
        "Passwords, connection strings, tokens and row values are never written here. Times are UTC.",
    };
}

// Forgets the writer and the path first, then closes the file. The caller holds the gate.
void CloseLocked(State& state) noexcept {
    state.Open = false;
    state.Path.reset();
    state.Writer.reset();
}

std::optional<fs::path> TurnOnIn(State& state, const std::optional<fs::path>& folder) noexcept {
    const std::lock_guard lock(state.Gate);
    if (state.Writer) return state.Path;
    try {
        const fs::path where = folder ? *folder : DefaultFolder();
        CreateUserFolders(where);
        const std::string name = DiagnosticLog::AppName();
        PruneLogFiles(where, name + "-", KeptOlderFiles);
        const std::shared_ptr<const LogClock> clock = state.Clock();
        fs::path path = where / (name + "-" + FileStamp(*clock, clock->Now()) + "-" + ProcessId() + ".log");
        state.Writer = std::make_unique<AppendFile>(path);
        state.Path = std::move(path);
        for (const std::string& line : HeaderLines(*clock)) state.Writer->Append(line + "\n");
        state.Open = true;
        return state.Path;
    } catch (const std::exception&) {
        CloseLocked(state);
        return std::nullopt;
    }
}

// The text an entry carries: the written text scrubbed, then cut at the limit. Scrubbed first, so
// that a secret or a quoted value that runs across the cut is still recognised whole.
std::string EntryText(std::string_view written) {
    std::string scrubbed = SecretScrubber::Scrub(written);
    // A text has no more UTF-16 code units than bytes.
    if (scrubbed.size() <= DiagnosticLog::MaxEntryLength) return scrubbed;
    const std::size_t length = text::Utf16Length(scrubbed);
    if (length <= DiagnosticLog::MaxEntryLength) return scrubbed;
    std::string cut(text::CutUtf16(scrubbed, DiagnosticLog::MaxEntryLength));
    cut += " [cut: this entry held " + std::to_string(length) + " characters; the first " +
           std::to_string(DiagnosticLog::MaxEntryLength) + " are kept]";
    return cut;
}

std::optional<std::string_view> EnvironmentValue() {
    const char* value = std::getenv(DiagnosticLog::EnvironmentVariable.data());
    if (value == nullptr) return std::nullopt;
    return value;
}

State& Shared() {
    static State state;
    // The environment can ask for the log from the start; this runs once, on first use.
    static const bool started = [] {
        if (DiagnosticLog::IsAskedFor(EnvironmentValue())) (void)TurnOnIn(state, std::nullopt);
        return true;
    }();
    (void)started;
    return state;
}

}  // namespace

bool DiagnosticLog::IsOn() noexcept {
    return Shared().Open;
}

std::optional<fs::path> DiagnosticLog::TurnOn(const std::optional<fs::path>& folder) noexcept {
    return TurnOnIn(Shared(), folder);
}

void DiagnosticLog::TurnOff() noexcept {
    Write("Log", "Diagnostics turned off.");
    State& state = Shared();
    const std::lock_guard lock(state.Gate);
    CloseLocked(state);
}

std::optional<fs::path> DiagnosticLog::OpenPath() {
    State& state = Shared();
    const std::lock_guard lock(state.Gate);
    return state.Path;
}

void DiagnosticLog::Write(std::string_view area, std::string_view text) noexcept {
    State& state = Shared();
    if (!state.Open) return;
    try {
        // Formatting and scrubbing stay outside the gate; only the write itself is serialised.
        std::string entry = UtcStamp(state.Clock()->Now());
        entry += "Z [";
        entry += area;
        entry += "] ";
        entry += EntryText(text);
        entry += "\n";

        const std::lock_guard lock(state.Gate);
        if (!state.Writer) return;
        try {
            state.Writer->Append(entry);
        } catch (const fs::filesystem_error&) {
            CloseLocked(state);  // off until the next TurnOn
        }
    } catch (const std::exception&) {
        // Out of memory while building the entry: the entry is lost, the caller carries on.
    }
}

void DiagnosticLog::Error(std::string_view area, std::string_view doing, const std::exception& failure) noexcept {
    if (!IsOn()) return;
    try {
        std::string text(doing);
        text += " failed: ";
        text += Describe(failure);
        Write(area, text);
    } catch (const std::exception&) {
        // Out of memory while describing: nothing is written.
    }
}

std::string DiagnosticLog::Describe(const std::exception& failure) {
    return SecretScrubber::Scrub(FailureText(failure));
}

std::string DiagnosticLog::Describe(const std::exception_ptr& failure) {
    return SecretScrubber::Scrub(FailureText(failure));
}

std::optional<fs::path> DiagnosticLog::SaveCrash(std::string_view report,
                                                 const std::optional<fs::path>& folder) noexcept {
    try {
        const std::string scrubbed = SecretScrubber::Scrub(report);
        Write("Crash", scrubbed);

        // Without the gate: a crash file is written even while another thread holds the log.
        const fs::path where = folder ? *folder : DefaultFolder();
        CreateUserFolders(where);
        const std::string prefix = "crash-" + AppName() + "-";
        PruneLogFiles(where, prefix, KeptOlderFiles);
        const std::uint32_t number = NextCrashNumber();
        const std::shared_ptr<const LogClock> clock = Shared().Clock();
        fs::path path = where / (prefix + FileStamp(*clock, clock->Now()) + "-" + ProcessId() + "-" +
                                 std::to_string(number) + ".log");
        ReplaceFile(path, scrubbed, FileAccess::UserOnly);
        return path;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::uint32_t DiagnosticLog::NextCrashNumber() noexcept {
    return ++crashCounter;
}

bool DiagnosticLog::IsAskedFor(std::optional<std::string_view> value) {
    if (!value) return false;
    const std::string_view trimmed = text::Trim(*value);
    static constexpr std::array<std::string_view, 4> Yes = {"1", "true", "yes", "on"};
    for (const std::string_view word : Yes) {
        if (text::EqualsIgnoreCase(trimmed, word)) return true;
    }
    return false;
}

std::string DiagnosticLog::AppName() {
    static const std::string name = AppNameOf(CurrentProgram().Name);
    return name;
}

void DiagnosticLog::Prune(const fs::path& folder, std::string_view prefix, int keep) noexcept {
    PruneLogFiles(folder, prefix, keep);
}

std::vector<std::string> DiagnosticLog::Header() {
    return HeaderLines(*Shared().Clock());
}

void DiagnosticLog::UseClock(LogClock clock) {
    Shared().SetClock(std::make_shared<const LogClock>(std::move(clock)));
}

}  // namespace wrenhold::core::diagnostics
