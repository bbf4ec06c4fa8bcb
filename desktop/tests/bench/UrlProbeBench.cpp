// The prober's URL checks against curl, like with like. Built with the project, run by hand:
//   build/desktop/tests/bench/url_probe_bench [rounds]        (5 rounds when none is given)
//
// Every case checks 500 URL monitors, 8 at a time, against servers that run in a process of their
// own so that neither side pays for them. curl fetches the same 500 addresses in one process per
// round, every address in one config file (`curl --parallel --parallel-max 8 -K`), so that it
// reuses its connections as the prober reuses its pool. The cases:
// - cold: a new prober (its making is timed, its pool starts empty) against a new curl process;
// - warm: a prober whose pool a first, untimed check of all 500 filled, against one curl process
//   given every address (curl keeps no connection between runs, only within one);
// - over HTTP; over HTTPS with the bench's own CA in a file of one certificate given to both sides
//   (the prober's CA-file setting, curl's --cacert); and over HTTPS with the "system trust store":
//   neither side is given a CA file, so both take the system's roots as the desktop does, while a
//   mount namespace of the bench's own puts a system-style bundle in place of
//   /etc/ssl/certs/ca-certificates.crt: the machine's bundle with the bench's CA appended, written
//   to a temporary file, so that both sides load the same full-size bundle. Giving that bundle as a
//   CA file instead would time another path: libcurl keeps a store loaded from a CA file alone
//   between connections, not one loaded from the default file and folder. Making the namespace
//   takes root; without it these cases are left out;
// - over one host name (h0.localhost) and over 100 (h0.localhost … h99.localhost, 5 addresses
//   each, taken in turn so that consecutive checks go to different hosts). libcurl, on both sides,
//   answers every *.localhost name with loopback itself, whatever the system's resolver knows;
// - 500 trustCertificate monitors of one host whose certificate is self-signed, with no CA file
//   (the system's own store, as in the desktop), against the same monitors without the setting on
//   a host whose certificate the bench's CA file vouches for; both sides are the prober.
// curl runs with --no-sessionid because the prober resumes no TLS session: every new connection is
// a full handshake on both sides. The sides take turns going first, round by round, so that drift
// on the machine hits both. Each case prints the wall time of each side and the ratio per round as
// min / median / max, the CPU time per check of each side and its peak memory: for the prober that
// of the whole bench process (its count started again before each run), for curl its own.
#include "core/http/TestCertificates.h"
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

#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace {

using namespace wrenhold;
using core::http::testing::TestIdentity;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int Monitors = 500;
constexpr int AtATime = 8;
constexpr int ManyHosts = 100;
constexpr const char* SystemBundle = "/etc/ssl/certs/ca-certificates.crt";

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// CPU time (user and system) used so far by this process.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The peak resident memory of a process ("self" or its id) from /proc; 0 once it has gone.
long PeakKibibytesOf(const std::string& process) {
    std::ifstream status("/proc/" + process + "/status");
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

// Starts this process's peak memory count again from what it holds now, once the memory that
// earlier runs freed has gone back to the system, so that each run of the prober shows its own peak.
void ResetOwnPeak() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    if (!(clear << "5" << std::flush)) {
        Fail("The peak memory count could not be started again: /proc/self/clear_refs needs Linux 4.0 or later.");
    }
}

// What one side of a case cost.
struct Measure {
    double Wall = 0;
    double Cpu = 0;
    long PeakKibibytes = 0;
};

// Wall and CPU time from its making to Stop, and the peak memory by then.
class Stopwatch {
public:
    [[nodiscard]] Measure Stop() const {
        return {std::chrono::duration<double>(Clock::now() - started_).count(), OwnCpuSeconds() - cpu_, PeakKibibytesOf("self")};
    }

private:
    Clock::time_point started_ = Clock::now();
    double cpu_ = OwnCpuSeconds();
};

// The ports of the bench's three servers, all on 127.0.0.1.
struct Ports {
    std::uint16_t Http = 0;
    std::uint16_t Https = 0;       // its certificate issued by the bench's CA for every host name
    std::uint16_t SelfSigned = 0;  // its certificate self-signed for h0.localhost
};

// Serves a small page over HTTP, HTTPS and HTTPS with a self-signed certificate from a child process
// until the parent closes the pipe, which it does by ending.
Ports StartServers(const TestIdentity& issued, const TestIdentity& selfSigned) {
    int toParent[2];
    int toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) {
        Fail("The pipes to the server process could not be made.");
    }
    if (fork() == 0) {
        close(toParent[0]);
        close(toChild[1]);
        using core::http::testing::Answering;
        using core::http::testing::TestHttpServer;
        const std::string page = "<html><body>Welcome to the shop</body></html>";
        const TestHttpServer http(Answering(200, "OK", page));
        const TestHttpServer https(Answering(200, "OK", page), issued);
        const TestHttpServer selfSignedHttps(Answering(200, "OK", page), selfSigned);
        const Ports ports{http.Port(), https.Port(), selfSignedHttps.Port()};
        if (write(toParent[1], &ports, sizeof ports) != sizeof ports) {
            std::_Exit(1);
        }
        char ignored = 0;
        while (read(toChild[0], &ignored, 1) > 0) {
        }
        std::_Exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    Ports ports;
    if (read(toParent[0], &ports, sizeof ports) != sizeof ports) {
        Fail("The server process did not start.");
    }
    close(toParent[0]);
    // The write end stays open for the life of the bench; its closing at exit stops the servers.
    return ports;
}

// Puts the machine's CA bundle with the bench's CA appended in place of the machine's own, for
// this process and the curl processes it starts only: in a mount namespace of their own, whose
// mounts reach no other process. Must run before the process has a second thread. False when the
// process may not make the namespace.
bool TrustBenchRootAsSystem(const std::string& benchRootPem, const fs::path& path) {
    std::ifstream machine(SystemBundle, std::ios::binary);
    if (!machine) {
        Fail(fmt::format("{} could not be read; install the ca-certificates package (scripts/setup does).", SystemBundle));
    }
    std::ofstream bundle(path, std::ios::binary);
    if (!(bundle << machine.rdbuf() << '\n' << benchRootPem << std::flush)) {
        Fail(fmt::format("The bundle {} could not be written.", path.string()));
    }
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(path.c_str(), SystemBundle, nullptr, MS_BIND, nullptr) == 0;
}

// The 500 addresses of a case: page i on host h(i mod hosts).localhost.
std::vector<std::string> Urls(std::string_view scheme, std::uint16_t port, int hosts) {
    std::vector<std::string> urls;
    for (int i = 0; i < Monitors; ++i) {
        urls.push_back(fmt::format("{}://h{}.localhost:{}/page/{}", scheme, i % hosts, port, i));
    }
    return urls;
}

struct ProberSide {
    std::vector<ondrel::OndrelMonitor> Monitors;
    std::optional<fs::path> CaFile;
};

struct CurlSide {
    fs::path Config;  // every address, for -K
    std::optional<fs::path> CaFile;
};

using Side = std::variant<ProberSide, CurlSide>;

ProberSide Prober(const std::vector<std::string>& urls, std::optional<fs::path> caFile, bool trustCertificate = false) {
    ProberSide side{{}, std::move(caFile)};
    for (const std::string& url : urls) {
        side.Monitors.push_back(ondrel::OndrelMonitor{.Name = url, .Kind = ondrel::OndrelKind::Url, .Address = url,
                                                      .TrustCertificate = trustCertificate});
    }
    return side;
}

CurlSide Curl(const std::vector<std::string>& urls, std::optional<fs::path> caFile, const fs::path& config) {
    std::ofstream file(config);
    for (const std::string& url : urls) {
        file << fmt::format("url = \"{}\"\noutput = \"/dev/null\"\n", url);
    }
    if (!(file << std::flush)) {
        Fail(fmt::format("curl's list of addresses {} could not be written.", config.string()));
    }
    return {config, std::move(caFile)};
}

struct Case {
    std::string Name;
    bool Warm = false;
    std::string OursName;
    std::string TheirsName;
    ProberSide Ours;
    Side Theirs;
};

std::vector<Case> MakeCases(const Ports& ports, const fs::path& benchCa, bool systemTrustsBench, const fs::path& folder) {
    struct Transport {
        std::string Name;
        std::string_view Scheme;
        std::uint16_t Port;
        std::optional<fs::path> CaFile;
    };
    std::vector<Transport> transports{
        {"HTTP", "http", ports.Http, std::nullopt},
        {"HTTPS, bench CA file", "https", ports.Https, benchCa},
    };
    if (systemTrustsBench) {
        transports.push_back({"HTTPS, system trust store", "https", ports.Https, std::nullopt});
    }
    std::vector<Case> cases;
    for (const Transport& transport : transports) {
        for (const int hosts : {1, ManyHosts}) {
            const std::vector<std::string> urls = Urls(transport.Scheme, transport.Port, hosts);
            const CurlSide curl = Curl(urls, transport.CaFile, folder / fmt::format("urls-{}.txt", cases.size()));
            for (const bool warm : {false, true}) {
                cases.push_back({fmt::format("{}, {} host{}, {}", transport.Name, hosts, hosts == 1 ? "" : "s", warm ? "warm" : "cold"),
                                 warm, "prober", "curl", Prober(urls, transport.CaFile), curl});
            }
        }
    }
    for (const bool warm : {false, true}) {
        cases.push_back({fmt::format("trustCertificate, 1 host, {}", warm ? "warm" : "cold"), warm, "trusting", "plain",
                         Prober(Urls("https", ports.SelfSigned, 1), std::nullopt, true),
                         Prober(Urls("https", ports.Https, 1), benchCa)});
    }
    return cases;
}

// Checks every monitor, AtATime at once, into its own place in `checks`.
boost::asio::awaitable<void> Worker(ondrel::OndrelProber& prober, const std::vector<ondrel::OndrelMonitor>& monitors,
                                    std::atomic<std::size_t>& next, std::vector<ondrel::OndrelCheck>& checks) {
    for (std::size_t index = next++; index < monitors.size(); index = next++) {
        checks[index] = co_await prober.CheckAsync(monitors[index], {});
    }
}

// Checks all monitors as Check all does; a check that is not up ends the bench, as its figures
// would be those of failures.
void CheckAll(core::Runtime& runtime, ondrel::OndrelProber& prober, const std::vector<ondrel::OndrelMonitor>& monitors) {
    std::atomic<std::size_t> next{0};
    std::vector<ondrel::OndrelCheck> checks(monitors.size());
    std::vector<std::future<void>> workers;
    for (int i = 0; i < AtATime; ++i) {
        workers.push_back(boost::asio::co_spawn(runtime.NewStrand(), Worker(prober, monitors, next, checks), boost::asio::use_future));
    }
    for (std::future<void>& worker : workers) {
        worker.get();
    }
    const auto down = std::find_if(checks.begin(), checks.end(), [](const ondrel::OndrelCheck& check) { return !check.Up; });
    if (down != checks.end()) {
        Fail(fmt::format("{} is not up: {}", monitors[static_cast<std::size_t>(down - checks.begin())].Address, down->Summary));
    }
}

Measure MeasureProber(core::Runtime& runtime, const ProberSide& side, bool warm) {
    ResetOwnPeak();
    ondrel::OndrelProberOptions options;
    options.CaFile = side.CaFile;
    Stopwatch watch;  // a cold run counts the making of the prober and its pool
    ondrel::OndrelProber prober(runtime, std::move(options));
    // As the desktop does for the project it checks: a kept connection for every server.
    prober.KeepConnectionsFor(side.Monitors);
    if (warm) {
        CheckAll(runtime, prober, side.Monitors);  // fills the pool; not counted
        watch = Stopwatch();
    }
    CheckAll(runtime, prober, side.Monitors);
    return watch.Stop();
}

// Runs curl to its end. Its peak memory is read from /proc while it runs, as the peak that wait4
// reports for a child includes the memory of the process that spawned it.
Measure MeasureCurl(const CurlSide& side) {
    std::vector<std::string> words{"curl", "-q", "--parallel", "--parallel-max", std::to_string(AtATime), "--silent", "--no-progress-meter",
                                   "--show-error", "--fail", "--no-sessionid"};
    if (side.CaFile) {
        words.insert(words.end(), {"--cacert", side.CaFile->string()});
    }
    words.insert(words.end(), {"--config", side.Config.string()});
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    const auto started = Clock::now();
    pid_t process = 0;
    if (posix_spawnp(&process, "curl", nullptr, nullptr, arguments.data(), environ) != 0) {
        Fail("curl could not be started; install it (scripts/setup does).");
    }
    Measure measure;
    int status = 0;
    rusage usage{};
    while (wait4(process, &status, WNOHANG, &usage) == 0) {
        measure.PeakKibibytes = std::max(measure.PeakKibibytes, PeakKibibytesOf(std::to_string(process)));
        usleep(2000);
    }
    measure.Wall = std::chrono::duration<double>(Clock::now() - started).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail(fmt::format("curl failed with status {}.", status));
    }
    measure.Cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return measure;
}

Measure MeasureSide(core::Runtime& runtime, const Side& side, bool warm) {
    if (const auto* prober = std::get_if<ProberSide>(&side)) {
        return MeasureProber(runtime, *prober, warm);
    }
    return MeasureCurl(std::get<CurlSide>(side));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// "min / median / max" of the values, each multiplied by `scale`.
std::string Spread(const std::vector<double>& values, double scale, int decimals) {
    const auto [min, max] = std::minmax_element(values.begin(), values.end());
    return fmt::format("{0:.{3}f} / {1:.{3}f} / {2:.{3}f}", *min * scale, Median(values) * scale, *max * scale, decimals);
}

struct Results {
    std::vector<Measure> Ours;
    std::vector<Measure> Theirs;
};

template <typename Field>
std::vector<double> Each(const std::vector<Measure>& measures, Field field) {
    std::vector<double> values;
    for (const Measure& measure : measures) {
        values.push_back(field(measure));
    }
    return values;
}

void PrintSummary(const Case& bench, const Results& results) {
    std::vector<double> ratios;
    long oursPeak = 0;
    long theirsPeak = 0;
    for (std::size_t i = 0; i < results.Ours.size(); ++i) {
        ratios.push_back(results.Ours[i].Wall / results.Theirs[i].Wall);
        oursPeak = std::max(oursPeak, results.Ours[i].PeakKibibytes);
        theirsPeak = std::max(theirsPeak, results.Theirs[i].PeakKibibytes);
    }
    const auto wall = [](const Measure& measure) { return measure.Wall; };
    const auto cpuPerCheck = [](const Measure& measure) { return measure.Cpu / Monitors; };
    std::printf("%s (min / median / max of %zu rounds)\n", bench.Name.c_str(), ratios.size());
    std::printf("  wall, ms:             %-8s %s;  %-8s %s\n", bench.OursName.c_str(), Spread(Each(results.Ours, wall), 1e3, 1).c_str(),
                bench.TheirsName.c_str(), Spread(Each(results.Theirs, wall), 1e3, 1).c_str());
    std::printf("  ratio %s / %s:  %s\n", bench.OursName.c_str(), bench.TheirsName.c_str(), Spread(ratios, 1, 2).c_str());
    std::printf("  CPU per check, us:    %-8s %s;  %-8s %s\n", bench.OursName.c_str(),
                Spread(Each(results.Ours, cpuPerCheck), 1e6, 0).c_str(), bench.TheirsName.c_str(),
                Spread(Each(results.Theirs, cpuPerCheck), 1e6, 0).c_str());
    std::printf("  peak memory, MiB:     %-8s %.1f;  %-8s %.1f\n", bench.OursName.c_str(), static_cast<double>(oursPeak) / 1024,
                bench.TheirsName.c_str(), static_cast<double>(theirsPeak) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const core::http::testing::TrustedTestRoot root;
    core::http::testing::LeafSpec spec;
    spec.CommonName = "h0.localhost";
    for (int i = 0; i < ManyHosts; ++i) {
        spec.DnsNames.push_back(fmt::format("h{}.localhost", i));
    }
    const TestIdentity issued = root.Authority().Issue(spec);
    spec.DnsNames.resize(1);
    spec.SelfSigned = true;
    const TestIdentity selfSigned = root.Authority().Issue(spec);
    // Forked before the runtime starts its threads.
    const Ports ports = StartServers(issued, selfSigned);

    const testing::TempFolder folder;
    const bool systemTrustsBench = TrustBenchRootAsSystem(root.Authority().Root().CertificatePem, folder.Path() / "system-bundle.pem");
    if (!systemTrustsBench) {
        std::printf("The system trust store cases are left out: the bench could not make a mount namespace (run it as root).\n");
    }
    const std::vector<Case> cases = MakeCases(ports, root.CaFile(), systemTrustsBench, folder.Path());

    core::Runtime runtime;
    std::vector<Results> results(cases.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& bench = cases[i];
            Measure ours;
            Measure theirs;
            if (round % 2 == 0) {
                ours = MeasureProber(runtime, bench.Ours, bench.Warm);
                theirs = MeasureSide(runtime, bench.Theirs, bench.Warm);
            } else {
                theirs = MeasureSide(runtime, bench.Theirs, bench.Warm);
                ours = MeasureProber(runtime, bench.Ours, bench.Warm);
            }
            std::printf("round %d/%d, %s: %s %.1f ms, %s %.1f ms, ratio %.2f\n", round + 1, rounds, bench.Name.c_str(),
                        bench.OursName.c_str(), ours.Wall * 1e3, bench.TheirsName.c_str(), theirs.Wall * 1e3, ours.Wall / theirs.Wall);
            std::fflush(stdout);
            results[i].Ours.push_back(ours);
            results[i].Theirs.push_back(theirs);
        }
    }
    std::printf("\n%d checks per run, %d at a time\n", Monitors, AtATime);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        PrintSummary(cases[i], results[i]);
    }
    return 0;
}
