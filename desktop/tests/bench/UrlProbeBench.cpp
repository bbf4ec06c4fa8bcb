// The prober's URL checks against curl: 500 URL monitors of one local HTTP server, checked 8 at a
// time by one prober, and the same 500 addresses fetched by `curl --parallel --parallel-max 8` in
// the same run. The server runs in a process of its own so that neither side pays for it. Built
// with the project, run by hand:
//   build/desktop/tests/bench/url_probe_bench [rounds]
// Prints each round's wall times and their ratio (the target is at most 1.10), the CPU time per
// check of each side and the peak memory of each.
#include "core/http/TestHttpServer.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/OndrelProber.h"
#include "support/TempFolder.h"

#include <fmt/format.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#pragma GCC diagnostic pop

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace wrenhold;
using Clock = std::chrono::steady_clock;

constexpr int Monitors = 500;
constexpr int AtATime = 8;

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// CPU time (user and system) used so far by this process.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

long OwnPeakKibibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident memory of a running process, from /proc; 0 once it has gone.
long PeakKibibytesOf(pid_t process) {
    std::ifstream status(fmt::format("/proc/{}/status", process));
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kibibytes = 0;
            status >> kibibytes;
            return kibibytes;
        }
    }
    return 0;
}

struct CurlRun {
    double CpuSeconds = 0;
    long PeakKibibytes = 0;
};

// Runs curl to its end. Its peak memory is read from /proc while it runs, as the peak that wait4
// reports for a child includes the memory of the process that forked it.
CurlRun RunCurl(const std::string& configFile) {
    const std::string parallel = std::to_string(AtATime);
    std::vector<std::string> words{"curl", "--parallel", "--parallel-max", parallel, "--silent", "--no-progress-meter", "--show-error", "--fail",
                                   "--config", configFile};
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    pid_t process = 0;
    if (posix_spawnp(&process, "curl", nullptr, nullptr, arguments.data(), environ) != 0) {
        std::fputs("curl could not be started; install it (scripts/setup does)\n", stderr);
        std::exit(1);
    }
    CurlRun run;
    int status = 0;
    rusage usage{};
    while (wait4(process, &status, WNOHANG, &usage) == 0) {
        run.PeakKibibytes = std::max(run.PeakKibibytes, PeakKibibytesOf(process));
        usleep(2000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed with status %d\n", status);
        std::exit(1);
    }
    run.CpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return run;
}

// Serves a small page on 127.0.0.1 from a child process until the parent closes the pipe. Gives
// the child's id and the port.
std::pair<pid_t, std::uint16_t> StartServer() {
    int toParent[2];
    int toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (child == 0) {
        close(toParent[0]);
        close(toChild[1]);
        core::http::testing::TestHttpServer server([](core::http::testing::ServerExchange& exchange) -> boost::asio::awaitable<void> {
            co_await exchange.WriteAsync(core::http::testing::Answer(200, "OK", "<html><body>Welcome to the shop</body></html>"));
        });
        const std::uint16_t port = server.Port();
        if (write(toParent[1], &port, sizeof port) != sizeof port) {
            std::_Exit(1);
        }
        char ignored = 0;
        while (read(toChild[0], &ignored, 1) > 0) {
        }
        std::_Exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    std::uint16_t port = 0;
    if (read(toParent[0], &port, sizeof port) != sizeof port) {
        std::fputs("the server did not start\n", stderr);
        std::exit(1);
    }
    close(toParent[0]);
    // The write end stays open for the life of the benchmark; its closing at exit stops the server.
    return {child, port};
}

std::string Address(std::uint16_t port, int index) { return fmt::format("http://127.0.0.1:{}/page/{}", port, index); }

// Checks every monitor, AtATime at once, and gives how many came back up.
boost::asio::awaitable<void> Worker(ondrel::OndrelProber& prober, const std::vector<ondrel::OndrelMonitor>& monitors,
                                    std::atomic<int>& next, std::atomic<int>& up) {
    for (int index = next++; index < static_cast<int>(monitors.size()); index = next++) {
        const ondrel::OndrelCheck check = co_await prober.CheckAsync(monitors[static_cast<std::size_t>(index)], {});
        if (check.Up) {
            ++up;
        }
    }
}

struct Round {
    double Ours = 0;
    double Curl = 0;
    double OursCpu = 0;
    double CurlCpu = 0;
    long CurlPeak = 0;
};

Round RunRound(core::Runtime& runtime, ondrel::OndrelProber& prober, const std::vector<ondrel::OndrelMonitor>& monitors,
               const std::string& curlConfig) {
    Round round;
    std::atomic<int> next{0};
    std::atomic<int> up{0};
    const double cpuBefore = OwnCpuSeconds();
    const auto started = Clock::now();
    std::vector<std::future<void>> workers;
    for (int i = 0; i < AtATime; ++i) {
        workers.push_back(boost::asio::co_spawn(runtime.NewStrand(), Worker(prober, monitors, next, up), boost::asio::use_future));
    }
    for (std::future<void>& worker : workers) {
        worker.get();
    }
    round.Ours = std::chrono::duration<double>(Clock::now() - started).count();
    round.OursCpu = OwnCpuSeconds() - cpuBefore;
    if (up != Monitors) {
        std::fprintf(stderr, "only %d of %d checks were up\n", up.load(), Monitors);
        std::exit(1);
    }

    const auto curlStarted = Clock::now();
    const CurlRun curl = RunCurl(curlConfig);
    round.Curl = std::chrono::duration<double>(Clock::now() - curlStarted).count();
    round.CurlCpu = curl.CpuSeconds;
    round.CurlPeak = curl.PeakKibibytes;
    return round;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto [server, port] = StartServer();

    std::vector<ondrel::OndrelMonitor> monitors;
    const testing::TempFolder folder;
    const std::string curlConfig = (folder.Path() / "urls.txt").string();
    std::ofstream config(curlConfig);
    for (int i = 0; i < Monitors; ++i) {
        monitors.push_back(ondrel::OndrelMonitor{.Name = fmt::format("Page {}", i), .Kind = ondrel::OndrelKind::Url,
                                                 .Address = Address(port, i)});
        config << fmt::format("url = \"{}\"\noutput = \"/dev/null\"\n", Address(port, i));
    }
    config.close();

    core::Runtime runtime;
    ondrel::OndrelProber prober(runtime);
    // A first round opens the connections and warms both sides; it is not counted.
    (void)RunRound(runtime, prober, monitors, curlConfig);

    std::vector<double> ours;
    std::vector<double> curl;
    std::vector<double> oursCpu;
    std::vector<double> curlCpu;
    long curlPeak = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round round = RunRound(runtime, prober, monitors, curlConfig);
        std::printf("round %d: prober %.1f ms, curl %.1f ms, ratio %.2f\n", i + 1, round.Ours * 1e3, round.Curl * 1e3,
                    round.Ours / round.Curl);
        ours.push_back(round.Ours);
        curl.push_back(round.Curl);
        oursCpu.push_back(round.OursCpu);
        curlCpu.push_back(round.CurlCpu);
        curlPeak = std::max(curlPeak, round.CurlPeak);
    }
    std::printf("median wall time for %d checks at %d at a time: prober %.1f ms, curl %.1f ms, ratio %.2f (target <= 1.10)\n",
                Monitors, AtATime, Median(ours) * 1e3, Median(curl) * 1e3, Median(ours) / Median(curl));
    std::printf("median CPU time per check: prober %.1f us, curl %.1f us\n", Median(oursCpu) / Monitors * 1e6,
                Median(curlCpu) / Monitors * 1e6);
    std::printf("peak memory: prober process %ld KiB, curl %ld KiB\n", OwnPeakKibibytes(), curlPeak);
    (void)server;
    return 0;
}
