#include "common/Diagnostics/FatalSignals.h"

#include "core/diagnostics/DiagnosticLog.h"
#include "core/time/TimeZones.h"

#include <date/tz.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::desktop {
namespace {

using core::diagnostics::DiagnosticLog;

// The handler's fixed text and paths, as prepared last. A version is never freed: a handler running
// on another thread may still read the one it loaded.
struct Prepared {
    std::string BeforeTime;
    std::string AfterTimeOnScreen;
    std::string AfterTimeInBackground;
    std::string Folder;
    std::string CrashPrefix;  // the folder, "/crash-", the program's file-safe name and "-"
    std::string ProcessId;
    std::string PointerFile;
    std::int64_t OffsetSeconds = 0;  // local time minus UTC when prepared
};

std::atomic<const Prepared*> current{nullptr};
std::atomic<bool> ending{false};
// The system's id of the screen's thread, the one that installed the handlers.
std::atomic<pid_t> screenThread{0};
static_assert(std::atomic<const Prepared*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

std::mutex preparedGate;
std::vector<std::unique_ptr<const Prepared>> preparedVersions;

constexpr std::size_t MaxFrames = 64;
constexpr std::size_t AlternateStackSize = 256 * 1024;
alignas(16) std::array<char, AlternateStackSize> alternateStack;

constexpr std::array<int, 5> FatalNumbers = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A text built on the stack, cut at its capacity.
template <std::size_t Capacity>
class Text {
public:
    void Add(std::string_view part) noexcept {
        const std::size_t room = Capacity - 1 - size_;
        const std::size_t count = part.size() < room ? part.size() : room;
        std::memcpy(data_.data() + size_, part.data(), count);
        size_ += count;
        data_[size_] = '\0';
    }

    // The number in decimal, with leading zeros up to `width` digits.
    void AddNumber(std::uint64_t number, int width = 1) noexcept {
        std::array<char, 20> digits{};
        int count = 0;
        do {
            digits[static_cast<std::size_t>(count++)] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0 && count < 20);
        while (count < width && count < 20) digits[static_cast<std::size_t>(count++)] = '0';
        while (count > 0) Add(std::string_view(&digits[static_cast<std::size_t>(--count)], 1));
    }

    void AddHex(std::uintptr_t number) noexcept {
        Add("0x");
        bool started = false;
        for (int shift = static_cast<int>(sizeof number * 8) - 4; shift >= 0; shift -= 4) {
            const auto digit = static_cast<unsigned>((number >> shift) & 0xFU);
            if (digit == 0 && !started && shift != 0) continue;
            started = true;
            Add(std::string_view(&"0123456789abcdef"[digit], 1));
        }
    }

    [[nodiscard]] const char* CString() const noexcept { return data_.data(); }
    [[nodiscard]] std::string_view View() const noexcept { return {data_.data(), size_}; }

private:
    std::array<char, Capacity> data_{};
    std::size_t size_ = 0;
};

using PathText = Text<4096>;

void WriteAll(int file, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The calendar date of a day counted from 1970-01-01 (Howard Hinnant's civil_from_days).
struct CivilDay {
    std::int64_t Year;
    std::uint64_t Month;
    std::uint64_t Day;
};

CivilDay CivilFromDays(std::int64_t days) noexcept {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::uint64_t monthShifted = (5 * dayOfYear + 2) / 153;
    const std::uint64_t day = dayOfYear - (153 * monthShifted + 2) / 5 + 1;
    const std::uint64_t month = monthShifted < 10 ? monthShifted + 3 : monthShifted - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// The local time of now: "yyyy-MM-dd HH:mm:ss +hh:mm" for the report and "yyyyMMdd-HHmmss-fff"
// for the file name.
struct Stamps {
    Text<40> Report;
    Text<24> File;
};

void StampNow(std::int64_t offsetSeconds, Stamps& stamps) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t local = static_cast<std::int64_t>(now.tv_sec) + offsetSeconds;
    const std::int64_t days = (local >= 0 ? local : local - 86399) / 86400;
    const auto secondOfDay = static_cast<std::uint64_t>(local - days * 86400);
    const CivilDay date = CivilFromDays(days);
    const auto year = static_cast<std::uint64_t>(date.Year < 0 ? 0 : date.Year);
    const std::uint64_t hour = secondOfDay / 3600;
    const std::uint64_t minute = secondOfDay / 60 % 60;
    const std::uint64_t second = secondOfDay % 60;
    const auto millisecond = static_cast<std::uint64_t>(now.tv_nsec / 1000000);

    stamps.Report.AddNumber(year, 4);
    stamps.Report.Add("-");
    stamps.Report.AddNumber(date.Month, 2);
    stamps.Report.Add("-");
    stamps.Report.AddNumber(date.Day, 2);
    stamps.Report.Add(" ");
    stamps.Report.AddNumber(hour, 2);
    stamps.Report.Add(":");
    stamps.Report.AddNumber(minute, 2);
    stamps.Report.Add(":");
    stamps.Report.AddNumber(second, 2);
    stamps.Report.Add(offsetSeconds < 0 ? " -" : " +");
    const auto offset = static_cast<std::uint64_t>(offsetSeconds < 0 ? -offsetSeconds : offsetSeconds);
    stamps.Report.AddNumber(offset / 3600, 2);
    stamps.Report.Add(":");
    stamps.Report.AddNumber(offset / 60 % 60, 2);

    stamps.File.AddNumber(year, 4);
    stamps.File.AddNumber(date.Month, 2);
    stamps.File.AddNumber(date.Day, 2);
    stamps.File.Add("-");
    stamps.File.AddNumber(hour, 2);
    stamps.File.AddNumber(minute, 2);
    stamps.File.AddNumber(second, 2);
    stamps.File.Add("-");
    stamps.File.AddNumber(millisecond, 3);
}

// The signal as a failure is described: a name in place of the type, ": " and what happened.
void DescribeSignal(int number, const siginfo_t* info, Text<160>& text) noexcept {
    switch (number) {
        case SIGSEGV: text.Add("SIGSEGV: Segmentation fault"); break;
        case SIGBUS: text.Add("SIGBUS: Bus error"); break;
        case SIGFPE: text.Add("SIGFPE: Arithmetic exception"); break;
        case SIGILL: text.Add("SIGILL: Illegal instruction"); break;
        case SIGABRT: text.Add("SIGABRT: Aborted"); break;
        default: text.Add("Signal "); text.AddNumber(static_cast<std::uint64_t>(number)); break;
    }
    // Only a signal the system raised for a fault has an address; one sent by a process has none.
    if (number != SIGABRT && info != nullptr && info->si_code > 0) {
        text.Add(" at address ");
        text.AddHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
}

// One line per frame of the stack, each "   at " and what backtrace_symbols_fd says of it. That
// function writes without allocating but ends its lines with a bare line feed, so each frame goes
// through a pipe and comes out with the report's CR LF.
void WriteStack(int file) noexcept {
    std::array<void*, MaxFrames> frames{};
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    std::array<int, 2> ends{};
    if (count <= 0 || ::pipe2(ends.data(), O_CLOEXEC) != 0) return;
    for (int frame = 0; frame < count; ++frame) {
        ::backtrace_symbols_fd(&frames[static_cast<std::size_t>(frame)], 1, ends[1]);
        WriteAll(file, "   at ");
        std::array<char, 512> chunk{};
        for (;;) {
            const ssize_t got = ::read(ends[0], chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            const auto size = static_cast<std::size_t>(got);
            const bool lineEnds = chunk[size - 1] == '\n';
            WriteAll(file, std::string_view(chunk.data(), lineEnds ? size - 1 : size));
            if (lineEnds) break;
        }
        WriteAll(file, "\r\n");
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

// Creates the folder and its missing parents, each for its owner only.
void MakeFolders(std::string_view folder) noexcept {
    PathText path;
    path.Add(folder);
    const std::string_view whole = path.View();
    for (std::size_t slash = whole.find('/', 1);; slash = whole.find('/', slash + 1)) {
        PathText part;
        part.Add(whole.substr(0, slash));
        ::mkdir(part.CString(), 0700);
        if (slash == std::string_view::npos) return;
    }
}

void WriteReport(const Prepared& prepared, int number, const siginfo_t* info) noexcept {
    Stamps stamps;
    StampNow(prepared.OffsetSeconds, stamps);
    PathText crashFile;
    crashFile.Add(prepared.CrashPrefix);
    crashFile.Add(stamps.File.View());
    crashFile.Add("-");
    crashFile.Add(prepared.ProcessId);
    crashFile.Add("-");
    crashFile.AddNumber(DiagnosticLog::NextCrashNumber());
    crashFile.Add(".log");

    MakeFolders(prepared.Folder);
    const int file = ::open(crashFile.CString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return;
    WriteAll(file, prepared.BeforeTime);
    WriteAll(file, stamps.Report.View());
    // gettid is a plain system call, safe here.
    WriteAll(file, ::gettid() == screenThread.load() ? prepared.AfterTimeOnScreen : prepared.AfterTimeInBackground);
    Text<160> description;
    DescribeSignal(number, info, description);
    WriteAll(file, description.View());
    WriteAll(file, "\r\n");
    WriteStack(file);
    ::close(file);

    const int pointer = ::open(prepared.PointerFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (pointer < 0) return;
    WriteAll(pointer, crashFile.View());
    ::close(pointer);
}

void OnFatalSignal(int number, siginfo_t* info, void* /*context*/) {
    const int savedError = errno;
    const Prepared* prepared = current.load();
    if (prepared != nullptr && FatalSignals::ClaimEnd()) WriteReport(*prepared, number, info);
    errno = savedError;
    // SA_RESETHAND has put the default action back: the signal raised again ends the process as
    // the first one would have, once this handler returns.
    ::raise(number);
}

}  // namespace

void FatalSignals::Install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        screenThread.store(::gettid());
        // backtrace loads the unwinder on its first call, which allocates; after this call it
        // does not.
        std::array<void*, 1> warm{};
        (void)::backtrace(warm.data(), 1);

        stack_t stack{};
        stack.ss_sp = alternateStack.data();
        stack.ss_size = alternateStack.size();
        ::sigaltstack(&stack, nullptr);

        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        for (const int number : FatalNumbers) ::sigaction(number, &action, nullptr);
    });
}

void FatalSignals::Prepare(std::string beforeTime, std::string afterTimeOnScreen, std::string afterTimeInBackground,
                           const std::filesystem::path& folder, const std::filesystem::path& pointerFile) {
    auto prepared = std::make_unique<Prepared>();
    prepared->BeforeTime = std::move(beforeTime);
    prepared->AfterTimeOnScreen = std::move(afterTimeOnScreen);
    prepared->AfterTimeInBackground = std::move(afterTimeInBackground);
    prepared->Folder = folder.string();
    prepared->CrashPrefix = (folder / ("crash-" + DiagnosticLog::AppName() + "-")).string();
    prepared->ProcessId = std::to_string(::getpid());
    prepared->PointerFile = pointerFile.string();
    if (const date::time_zone* zone = core::LocalZone(); zone != nullptr) {
        const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        prepared->OffsetSeconds = zone->get_info(now).offset.count();
    }
    const std::lock_guard lock(preparedGate);
    current.store(prepared.get());
    preparedVersions.push_back(std::move(prepared));
}

bool FatalSignals::ClaimEnd() noexcept {
    return !ending.exchange(true);
}

}  // namespace wrenhold::desktop
