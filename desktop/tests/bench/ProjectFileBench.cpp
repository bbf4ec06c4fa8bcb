// Loading, validating and saving a large project file, against a bare Boost.JSON parse of the same
// text as the baseline. Built with the project, run by hand:
//   build/desktop/tests/bench/project_file_bench
#include "engine/project/OndrelProject.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include <array>
#include <string>

namespace {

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
        const std::string hash = wrenhold::ondrel::OndrelProject::TokenHash(fmt::format("box-token-{}", i)).substr(7);
        text += "    " + fmt::format(fmt::runtime(Records[static_cast<std::size_t>(i) % Records.size()]), i, i / 250,
                                     i % 250 + 1, hash);
        text += i + 1 < count ? ",\r\n" : "\r\n";
    }
    return text + "  ]\r\n}\r\n";
}

// What the reader's JSON layer cannot do faster: parse the text into a tree, with the options a
// project file is read with.
void BareParse(benchmark::State& state) {
    const std::string text = LargeProject(static_cast<int>(state.range(0)));
    boost::json::parse_options options;
    options.allow_comments = true;
    options.allow_trailing_commas = true;
    options.max_depth = 64;
    for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(text, {}, options));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void LoadAndValidate(benchmark::State& state) {
    const std::string text = LargeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(wrenhold::ondrel::OndrelProject::Parse(text, "/bench/large.ondrel.json"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void Save(benchmark::State& state) {
    const auto project = wrenhold::ondrel::OndrelProject::Parse(LargeProject(static_cast<int>(state.range(0))),
                                                                "/bench/large.ondrel.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(wrenhold::ondrel::OndrelProject::ToJson(
            project.Name, project.Store, project.Monitors.Items(), project.Settings, project.Alerts,
            project.Maintenance.Items(), project.StatusPage));
}

}  // namespace

// Monitors of all kinds, by turns. Each is timed once the allocator has memory pages to reuse, as
// an application that loads its projects again and again has: the first two runs of a process pay
// for fresh pages, which on a virtual machine can cost several times the work itself.
void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000)->Arg(4000)->Arg(16000)->MinWarmUpTime(2.0)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BareParse)->Apply(Sizes);
BENCHMARK(LoadAndValidate)->Apply(Sizes);
BENCHMARK(Save)->Apply(Sizes);
BENCHMARK_MAIN();
