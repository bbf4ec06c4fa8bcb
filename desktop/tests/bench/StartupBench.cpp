// Start-up and memory of the desktop program over a project of 500 URL monitors.
//
// Start-up: each round launches the real program (build/wrenhold-ondrel) as a child process,
// offscreen, over per-user folders of this bench's own that list the project, and times the launch
// until the program's main window has swapped its first frame. The program tells when that is with
// one line on its standard output, which it writes only when WRENHOLD_FIRST_FRAME_NOTE is set; a
// measurement inside this process would leave out what a launch costs (loading the libraries,
// static initialisation, the application object). The child then runs on until its resident memory
// has settled, which is when its project is open and drawn: the time until then (to within the 50 ms
// between readings) is a second figure, and its VmRSS and VmHWM then are read from /proc.
//
// Check all: each round starts a fresh process of this bench that runs the program inside itself
// (as the Check all frame gap bench does) over the same kind of project, whose monitors answer from a
// loopback server in that process, reads its memory once the project is open, clicks "Check all",
// waits for the summary and reads its memory again.
//
// Built with the project, run by hand on an idle machine:
//   build/desktop/tests/bench/startup_bench [rounds]
// Prints every round and the min / median / max of each figure. Targets: start to first frame at
// most 1 s; resident memory with the 500 monitors checked at most 150 MB.
#include "app/ViewModels/MainViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "core/http/TestHttpServer.h"
#include "engine/project/OndrelMonitor.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/OffscreenEnvironment.h"

#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>
#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

extern char** environ;

namespace {

using namespace wrenhold;
using namespace wrenhold::testing;
using namespace std::chrono_literals;
using core::http::testing::Answering;
using core::http::testing::TestHttpServer;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int Monitors = 500;
constexpr std::int32_t AtATime = 8;
constexpr int DefaultRounds = 5;
// Memory has settled once VmRSS moved by less than this over the settling time.
constexpr long SettledKibibytes = 1024;
constexpr auto SettlingTime = 2s;
constexpr auto MemoryLimit = 60s;
constexpr std::string_view CheckAllMode = "--check-all-once";

// The resident set now and at its highest, in KiB.
struct Memory {
    long Rss = 0;
    long Hwm = 0;
};

std::optional<Memory> MemoryOf(const std::string& statusPath) {
    std::ifstream status(statusPath);
    if (!status) return std::nullopt;
    Memory memory;
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) memory.Rss = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.starts_with("VmHWM:")) memory.Hwm = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return memory;
}

// The memory a process settled at, and when it got there: the first reading of the final run of
// readings that all lie within SettledKibibytes of the last one.
struct Settled {
    Memory At;
    Clock::time_point Since;
};

// Waits until the process's resident memory stops growing, calling `turn` between readings (the Qt
// thread's events in this process, a sleep for a child).
Settled SettledMemory(const std::string& statusPath, const std::function<void()>& turn) {
    struct Reading {
        Clock::time_point At;
        long Rss;
    };
    std::vector<Reading> readings;
    const auto start = Clock::now();
    while (Clock::now() - start < MemoryLimit) {
        const std::optional<Memory> memory = MemoryOf(statusPath);
        if (!memory) throw std::runtime_error("The program ended before its memory settled.");
        const auto now = Clock::now();
        readings.push_back({now, memory->Rss});
        const auto near = [&](const Reading& r) { return std::abs(memory->Rss - r.Rss) < SettledKibibytes; };
        const auto stable = std::find_if_not(readings.rbegin(), readings.rend(), near).base();
        if (now - stable->At >= SettlingTime) return {*memory, stable->At};
        turn();
    }
    throw std::runtime_error("The program's memory did not settle within a minute.");
}

std::vector<ondrel::OndrelMonitor> UrlMonitors(const TestHttpServer& server) {
    std::vector<ondrel::OndrelMonitor> monitors;
    for (int i = 1; i <= Monitors; ++i) {
        monitors.push_back({.Name = fmt::format("Site {:03}", i),
                            .Kind = ondrel::OndrelKind::Url,
                            .Address = server.Url(fmt::format("/site/{}", i))});
    }
    return monitors;
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    [[nodiscard]] int Get() const noexcept { return fd_; }
    void Close() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A child process whose standard output this process reads, its standard error in a file; ended
// and reaped when it goes.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const fs::path& errors) {
        std::array<int, 2> pipe{};
        if (::pipe2(pipe.data(), O_CLOEXEC) != 0) throw std::runtime_error("Could not make a pipe for the program.");
        output_ = std::make_unique<Descriptor>(pipe[0]);
        const Descriptor writeEnd(pipe[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        std::vector<std::string> owned = arguments;
        for (std::string& argument : owned) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int failed = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            throw std::runtime_error(fmt::format("Could not start {}: {}.", arguments[0], std::strerror(failed)));
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    [[nodiscard]] std::string StatusPath() const { return fmt::format("/proc/{}/status", pid_); }

    // The next line of the child's output; fails when none comes within the time.
    std::string ReadLine(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (true) {
            if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left <= 0ms) throw std::runtime_error("The program wrote nothing in time.");
            pollfd ready{.fd = output_->Get(), .events = POLLIN, .revents = 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            std::array<char, 4096> chunk{};
            const ssize_t got = ::read(output_->Get(), chunk.data(), chunk.size());
            if (got <= 0) throw std::runtime_error("The program ended before it wrote what was awaited.");
            buffer_.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }

    // Waits for the child's end and gives its exit status.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    std::unique_ptr<Descriptor> output_;
    std::string buffer_;
};

std::string Tail(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

struct LaunchRound {
    double FirstFrameMs = 0;
    double SettledMs = 0;
    Memory Idle;
};

LaunchRound Launch(const fs::path& errors) {
    LaunchRound round;
    const auto start = Clock::now();
    Child program({WRENHOLD_PROGRAM}, errors);
    try {
        const std::string line = program.ReadLine(60s);
        round.FirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (line != "first frame") {
            throw std::runtime_error("The program wrote \"" + line + "\" instead of its first frame.");
        }
        const Settled settled = SettledMemory(program.StatusPath(), [] { std::this_thread::sleep_for(50ms); });
        round.Idle = settled.At;
        round.SettledMs = std::chrono::duration<double, std::milli>(settled.Since - start).count();
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string(failure.what()) + " Its errors:\n" + Tail(errors));
    }
    return round;
}

struct CheckAllRound {
    Memory Idle;
    Memory Checked;
};

// The Check all round inside this process, which is a fresh one: prints its figures as one line.
int CheckAllOnce() {
    ProgramEnvironment environment;
    const TestHttpServer server(Answering(200, "OK", "Hello from the loopback."));
    environment.ListProject("bench.ondrel.json", "Bench", UrlMonitors(server), AtATime);
    RunningProgram program;
    program.Start();
    desktop::MainViewModel& model = program.Model();
    RunningProgram::WaitFor([&] { return model.HasProject() && model.Monitors()->count() == Monitors; },
                            "the project's rows", 60s);
    QQuickItem& checkAll = program.Item("CheckAllButton");
    RunningProgram::WaitFor([&] { return checkAll.isEnabled(); }, "Check all to be enabled", 60s);
    const auto turn = [] { static_cast<void>(ProcessEventsUntil([] { return false; }, 100ms)); };
    const std::string status = "/proc/self/status";
    const Memory idle = SettledMemory(status, turn).At;
    program.Click(checkAll);
    RunningProgram::WaitFor([&] { return !model.Message().isNull(); }, "the summary of Check all", 5min);
    const Memory checked = SettledMemory(status, turn).At;
    std::printf("%ld %ld %ld %ld\n", idle.Rss, idle.Hwm, checked.Rss, checked.Hwm);
    std::fflush(stdout);
    return 0;
}

CheckAllRound CheckAll(const fs::path& errors) {
    Child bench({fs::read_symlink("/proc/self/exe").string(), std::string(CheckAllMode)}, errors);
    try {
        const std::string line = bench.ReadLine(10min);
        CheckAllRound round;
        if (std::sscanf(line.c_str(), "%ld %ld %ld %ld", &round.Idle.Rss, &round.Idle.Hwm, &round.Checked.Rss,
                        &round.Checked.Hwm) != 4) {
            throw std::runtime_error("The Check all round wrote \"" + line + "\".");
        }
        if (bench.Wait() != 0) throw std::runtime_error("The Check all round failed.");
        return round;
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string(failure.what()) + " Its errors:\n" + Tail(errors));
    }
}

// "min / median / max" of the figures.
std::string Spread(std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return fmt::format("{:.0f} / {:.0f} / {:.0f} {}", values.front(), median, values.back(), unit);
}

double Megabytes(long kibibytes) { return static_cast<double>(kibibytes) / 1024.0; }

int Run(int rounds) {
    const OffscreenEnvironment offscreen;
    ProgramEnvironment environment;
    const TestHttpServer server(Answering(200, "OK", "Hello from the loopback."));
    // The program opens the one listed project at start; nothing checks its monitors in these rounds.
    environment.ListProject("bench.ondrel.json", "Bench", UrlMonitors(server), AtATime);
    if (::setenv("WRENHOLD_FIRST_FRAME_NOTE", "1", 1) != 0) {
        throw std::runtime_error("Could not set the variable that asks the program for its first frame.");
    }
    const fs::path errors = environment.DataFolder().parent_path() / "program-errors.txt";

    std::vector<double> firstFrame;
    std::vector<double> settledAt;
    std::vector<double> idleRss;
    std::vector<double> idleHwm;
    for (int i = 1; i <= rounds; ++i) {
        const LaunchRound round = Launch(errors);
        std::printf("launch %d: first frame after %.0f ms, memory settled after %.0f ms; idle with %d monitors: VmRSS "
                    "%.1f MB, VmHWM %.1f MB\n",
                    i, round.FirstFrameMs, round.SettledMs, Monitors, Megabytes(round.Idle.Rss),
                    Megabytes(round.Idle.Hwm));
        std::fflush(stdout);
        firstFrame.push_back(round.FirstFrameMs);
        settledAt.push_back(round.SettledMs);
        idleRss.push_back(Megabytes(round.Idle.Rss));
        idleHwm.push_back(Megabytes(round.Idle.Hwm));
    }

    std::vector<double> inIdle;
    std::vector<double> checkedRss;
    std::vector<double> checkedHwm;
    for (int i = 1; i <= rounds; ++i) {
        const CheckAllRound round = CheckAll(errors);
        std::printf("check all %d: VmRSS %.1f MB with the project open, %.1f MB after Check all of %d monitors "
                    "(VmHWM %.1f MB)\n",
                    i, Megabytes(round.Idle.Rss), Megabytes(round.Checked.Rss), Monitors, Megabytes(round.Checked.Hwm));
        std::fflush(stdout);
        inIdle.push_back(Megabytes(round.Idle.Rss));
        checkedRss.push_back(Megabytes(round.Checked.Rss));
        checkedHwm.push_back(Megabytes(round.Checked.Hwm));
    }

    std::printf("\n%d rounds, min / median / max:\n", rounds);
    std::printf("start to first frame:                         %s (target <= 1000)\n",
                Spread(firstFrame, "ms").c_str());
    std::printf("start until memory settled (project shown):   %s\n", Spread(settledAt, "ms").c_str());
    std::printf("launched program idle, VmRSS:                 %s\n", Spread(idleRss, "MB").c_str());
    std::printf("launched program idle, VmHWM:                 %s\n", Spread(idleHwm, "MB").c_str());
    std::printf("program in the bench, project open, VmRSS:    %s\n", Spread(inIdle, "MB").c_str());
    std::printf("program in the bench, after Check all, VmRSS: %s (target <= 150)\n", Spread(checkedRss, "MB").c_str());
    std::printf("program in the bench, after Check all, VmHWM: %s\n", Spread(checkedHwm, "MB").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2 && argv[1] == CheckAllMode) return CheckAllOnce();
        const int rounds = argc > 1 ? std::atoi(argv[1]) : DefaultRounds;
        if (rounds < 1) {
            std::fprintf(stderr, "Usage: startup_bench [rounds], with at least one round.\n");
            return 2;
        }
        return Run(rounds);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "startup_bench: %s\n", failure.what());
        return 1;
    }
}
