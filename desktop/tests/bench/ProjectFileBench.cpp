// Loading and saving large project files, each against a bare Boost.JSON pass over the same bytes:
// a load against a bare parse of the file's text, a save against a bare serialize of the value of
// the text the save writes. Built with the project, run by hand:
//   build/desktop/tests/bench/project_file_bench [rounds [monitors...]]
// Warm: in one process, after two unrecorded runs of each, the four steps of one size are timed by
// turns, round after round, and each round's ratios are taken from its own figures.
// Cold: a first load in a fresh process against a bare parse in a fresh process. The bench runs
// itself again for every one of them (`--cold load|parse FILE`), the file read before the clock
// starts, so that both sides pay the same for the process and the text.
// Every figure is given as min / median / max over the rounds, with the page faults of the step.
#include "engine/project/OndrelProject.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using wrenhold::ondrel::OndrelProject;
using Clock = std::chrono::steady_clock;

constexpr std::array<int, 7> WarmSizes{1000, 4000, 16000, 20000, 24000, 32000, 64000};
constexpr std::array<int, 2> ColdSizes{16000, 64000};
constexpr std::string_view BenchPath = "/bench/large.ondrel.json";

// One monitor record of each kind, by turns; {0} makes names, hosts and tokens unique.
constexpr std::array<std::string_view, 14> Records{
    R"({{"name": "Site {0}", "kind": "url", "url": "https://site{0}.example.test/health", "keyword": "ok"}})",
    R"({{"name": "Cert {0}", "kind": "certificate", "host": "site{0}.example.test", "warningDays": 20}})",
    R"({{"name": "Domain {0}", "kind": "domain", "domain": "site{0}.example.test"}})",
    R"({{"name": "Ping {0}", "kind": "ping", "host": "10.0.{1}.{2}", "count": 3}})",
    R"({{"name": "Port {0}", "kind": "port", "host": "db{0}.example.test", "port": 5432}})",
    R"({{"name": "Dns {0}", "kind": "dns", "host": "site{0}.example.test", "recordType": "MX", "resolver": "10.0.0.2"}})",
    R"({{"name": "Mail {0}", "kind": "mail", "host": "mail{0}.example.test", "protocol": "imap"}})",
    R"({{"name": "Ftp {0}", "kind": "ftp", "host": "files{0}.example.test", "protocol": "sftp", "user": "u{0}"}})",
    R"({{"name": "Job {0}", "kind": "heartbeat", "schedule": {{"every": "day", "at": "02:00"}}, "token": "job-token-{0}"}})",
    R"({{"name": "Box {0}", "kind": "host", "tokenHash": "sha256:{3}"}})",
    R"({{"name": "Listed {0}", "kind": "blacklist", "host": "192.0.2.{2}"}})",
    R"({{"name": "Switch {0}", "kind": "snmp", "host": "switch{0}.example.test", "interfaces": ["eth0", "eth1"]}})",
    R"({{"name": "Vm {0}", "kind": "azure", "resource": "/subscriptions/s/resourceGroups/g/providers/Microsoft.Compute/virtualMachines/vm{0}"}})",
    R"({{"name": "Queue {0}", "kind": "aws", "resource": "arn:aws:sqs:eu-west-1:123456789012:queue{0}", "depthWarning": 100}})",
};

std::string LargeProject(int count) {
    std::string text = "{\r\n  \"name\": \"Large\",\r\n  \"monitors\": [\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string hash = OndrelProject::TokenHash(fmt::format("box-token-{}", i)).substr(7);
        text += "    " + fmt::format(fmt::runtime(Records[static_cast<std::size_t>(i) % Records.size()]), i, i / 250,
                                     i % 250 + 1, hash);
        text += i + 1 < count ? ",\r\n" : "\r\n";
    }
    return text + "  ]\r\n}\r\n";
}

// The options a project file is read with.
boost::json::parse_options ReadingOptions() {
    boost::json::parse_options options;
    options.allow_comments = true;
    options.allow_trailing_commas = true;
    options.max_depth = 64;
    return options;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The wall time and the page faults of one run of a step.
struct Timing {
    double Seconds = 0;
    long Faults = 0;
};

Timing Time(const std::function<void()>& step) {
    const long faults = MinorFaults();
    const auto started = Clock::now();
    step();
    return {std::chrono::duration<double>(Clock::now() - started).count(), MinorFaults() - faults};
}

// min / median / max of a list of figures.
struct Spread {
    double Min = 0;
    double Median = 0;
    double Max = 0;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

std::string Format(const Spread& spread, double scale, const char* unit) {
    return fmt::format("{:.2f} / {:.2f} / {:.2f}{}", spread.Min * scale, spread.Median * scale, spread.Max * scale,
                       unit);
}

// The figures of one step over the rounds.
struct Series {
    std::vector<double> Seconds;
    std::vector<double> Faults;

    void Add(const Timing& timing) {
        Seconds.push_back(timing.Seconds);
        Faults.push_back(static_cast<double>(timing.Faults));
    }
};

void PrintStep(const char* name, const Series& series, int monitors) {
    std::printf("  %-15s %s   per monitor %s   page faults %s\n", name, Format(SpreadOf(series.Seconds), 1e3, " ms").c_str(),
                Format(SpreadOf(series.Seconds), 1e6 / monitors, " us").c_str(),
                Format(SpreadOf(series.Faults), 1, "").c_str());
}

std::vector<double> Ratios(const Series& ours, const Series& bare) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.Seconds.size(); ++i) ratios.push_back(ours.Seconds[i] / bare.Seconds[i]);
    return ratios;
}

void Warm(int monitors, int rounds) {
    const std::string text = LargeProject(monitors);
    const boost::json::parse_options options = ReadingOptions();
    const OndrelProject project = OndrelProject::Parse(text, std::string(BenchPath));
    const auto save = [&] {
        return OndrelProject::ToJson(project.Name, project.Store, project.Monitors.Items(), project.Settings,
                                     project.Alerts, project.Maintenance.Items(), project.StatusPage);
    };
    // The bare serialize writes the value of the very text a save writes.
    const std::string saved = save();
    const boost::json::value savedValue = boost::json::parse(saved, {}, options);

    const std::array<std::function<void()>, 4> steps{
        [&] { (void)boost::json::parse(text, {}, options); },
        [&] { (void)OndrelProject::Parse(text, std::string(BenchPath)); },
        [&] { (void)boost::json::serialize(savedValue); },
        [&] { (void)save(); },
    };
    std::array<Series, 4> series;
    for (int warmUp = 0; warmUp < 2; ++warmUp)
        for (const auto& step : steps) (void)Time(step);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < steps.size(); ++i) series[i].Add(Time(steps[i]));

    std::printf("%d monitors, %zu bytes read, %zu bytes written (warm, %d rounds; min / median / max)\n", monitors,
                text.size(), saved.size(), rounds);
    PrintStep("bare parse", series[0], monitors);
    PrintStep("load", series[1], monitors);
    PrintStep("bare serialize", series[2], monitors);
    PrintStep("save", series[3], monitors);
    std::printf("  load / parse     %s (goal <= 10)\n", Format(SpreadOf(Ratios(series[1], series[0])), 1, "x").c_str());
    std::printf("  save / serialize %s (goal <= 5)\n", Format(SpreadOf(Ratios(series[3], series[2])), 1, "x").c_str());
}

std::string ReadFile(const char* path) {
    std::string text(std::filesystem::file_size(path), '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// The child's side of a cold round: the one step, timed, written to standard output.
int ColdStep(std::string_view step, const char* path) {
    const std::string text = ReadFile(path);
    const boost::json::parse_options options = ReadingOptions();
    const Timing timing = step == "load" ? Time([&] { (void)OndrelProject::Parse(text, std::string(BenchPath)); })
                                         : Time([&] { (void)boost::json::parse(text, {}, options); });
    std::printf("%.9f %ld\n", timing.Seconds, timing.Faults);
    return 0;
}

// Runs this program again for one cold step and reads its figures.
Timing RunCold(const char* step, const std::string& path) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    std::string self = "/proc/self/exe";
    std::string flag = "--cold";
    std::string stepWord = step;
    std::string file = path;
    std::array<char*, 5> arguments{self.data(), flag.data(), stepWord.data(), file.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "could not run the bench again for a cold round\n");
        std::exit(1);
    }
    std::string output;
    std::array<char, 256> buffer{};
    for (ssize_t got = 0; (got = read(pipe[0], buffer.data(), buffer.size())) > 0;)
        output.append(buffer.data(), static_cast<std::size_t>(got));
    close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Timing timing;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%lf %ld", &timing.Seconds, &timing.Faults) != 2) {
        std::fprintf(stderr, "a cold round failed: %s\n", output.c_str());
        std::exit(1);
    }
    return timing;
}

void Cold(int monitors, int rounds) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / fmt::format("project-file-bench-{}-{}.json", getpid(), monitors);
    {
        std::ofstream file(path, std::ios::binary);
        file << LargeProject(monitors);
    }
    Series parse;
    Series load;
    for (int round = 0; round < rounds; ++round) {
        parse.Add(RunCold("parse", path.string()));
        load.Add(RunCold("load", path.string()));
    }
    std::filesystem::remove(path);

    std::printf("%d monitors, first load in a fresh process (%d rounds; min / median / max)\n", monitors, rounds);
    PrintStep("bare parse", parse, monitors);
    PrintStep("load", load, monitors);
    std::printf("  load / parse     %s (goal for 16000 <= 10)\n", Format(SpreadOf(Ratios(load, parse)), 1, "x").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--cold") return ColdStep(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // Sizes named after the rounds are timed both ways instead of the usual ones.
    std::vector<int> warm(WarmSizes.begin(), WarmSizes.end());
    std::vector<int> cold(ColdSizes.begin(), ColdSizes.end());
    if (argc > 2) {
        warm.clear();
        for (int i = 2; i < argc; ++i) warm.push_back(std::max(1, std::atoi(argv[i])));
        cold = warm;
    }
    for (const int monitors : warm) Warm(monitors, rounds);
    for (const int monitors : cold) Cold(monitors, rounds);
    return 0;
}
