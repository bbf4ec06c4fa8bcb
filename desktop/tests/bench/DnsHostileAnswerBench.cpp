// How long a DNS check takes over the largest readable answer a resolver can send in one datagram:
// names of 250 bytes in about 4,600 records, which the check keeps to its most records and cuts to
// its bounds. The test beside it asks only that the check stays within those bounds and small in
// memory; the time is measured here. Built with the project, run by hand on a quiet machine:
//   build/desktop/tests/bench/dns_hostile_answer_bench
#include "core/runtime/Runtime.h"
#include "engine/probes/OndrelProber.h"
#include "engine/probes/dns/FakeDnsServer.h"
#include "engine/probes/dns/HostileDnsReply.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace wrenhold::ondrel;
using testing::DnsBytes;

void ReadableButHugeAnswer(benchmark::State& state) {
    const testing::FakeDnsServer server(
        [](const DnsBytes& query) { return std::vector<DnsBytes>{testing::HostileReply(query, 250)}; });
    wrenhold::core::Runtime runtime;
    OndrelProber prober(runtime);
    OndrelMonitor monitor{.Name = "Names", .Kind = OndrelKind::Dns, .Address = "hostile.test"};
    monitor.RecordType = "NS";
    monitor.Resolver = server.Resolver();
    monitor.TimeoutSeconds = 10;
    for (auto _ : state) {
        const OndrelCheck check = runtime.RunSync(prober.CheckAsync(monitor, {}));
        if (!check.Up) throw std::runtime_error("The huge answer was not read: " + check.Summary);
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(ReadableButHugeAnswer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
