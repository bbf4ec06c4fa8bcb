// Composing and rendering a status page: monitors in ten groups with 90 days of figures each,
// 50 incidents with three notes and a few maintenance windows. Built with the project, run by hand:
//   build/desktop/tests/bench/status_page_bench
#include "engine/project/OndrelProject.h"
#include "engine/status/MaintenanceWindow.h"
#include "engine/status/StatusPage.h"
#include "engine/status/StatusPageSettings.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
using namespace wrenhold::ondrel;

const system_clock::time_point Now = sys_days{2026y / November / 2} + 20h + 5min;

struct Inputs {
    OndrelProject Project{};
    StatusPageSettings Settings{};
    LastStates States{};
    DailyFigures Daily{};
    std::vector<MaintenanceWindow> Windows{};
    std::vector<OndrelIncident> Incidents{};
};

std::string MonitorName(int i) { return fmt::format("Service {} <{}>", i, i % 7 == 0 ? "edge & core" : "web"); }

Inputs MakeInputs(int monitors) {
    std::string text = R"({"name": "Large", "monitors": [)";
    for (int i = 0; i < monitors; ++i) {
        text += fmt::format(R"({}{{"name": "{}", "kind": "ping", "host": "10.0.{}.{}", "group": "Group {}"}})",
                            i == 0 ? "" : ",", MonitorName(i), i / 250, i % 250 + 1, i % 10);
    }
    text += "]}";
    Inputs in{.Project = OndrelProject::Parse(text, "/bench/large.ondrel.json")};
    in.Settings.Title = "Large status";

    const sys_days today = floor<days>(Now);
    for (int i = 0; i < monitors; ++i) {
        const std::string key = OndrelProject::KeyOf("Large", MonitorName(i));
        in.States[key] = static_cast<wrenhold::monitor::HealthState>(i % 5);
        std::vector<StatusDay>& figures = in.Daily[key];
        for (int d = 89; d >= 0; --d) {
            const std::int32_t checks = 1440;
            figures.push_back(StatusDay{.Date = year_month_day(today - days{d}),
                                        .Checks = checks,
                                        .Up = checks - (i + d) % 97 * ((i + d) % 3)});
        }
    }
    for (int w = 0; w < 5; ++w) {
        MaintenanceWindow window;
        window.Name = fmt::format("Window {}", w);
        window.Monitors = std::vector<std::string>{MonitorName(w * 3), MonitorName(w * 3 + 1)};
        window.FromUtc = Now + hours(w * 30 - 1);
        window.ToUtc = Now + hours(w * 30 + 1);
        in.Windows.push_back(std::move(window));
    }
    for (int n = 0; n < 50; ++n) {
        std::vector<IncidentUpdate> notes;
        for (int u = 0; u < 3; ++u) {
            notes.push_back(IncidentUpdate{.Id = n * 3 + u,
                                           .AtUtc = Now - hours(n + u),
                                           .State = static_cast<IncidentState>(u),
                                           .Note = fmt::format("Note {} of incident {}: we are looking & \"fixing\".", u, n)});
        }
        in.Incidents.push_back(OndrelIncident{
            .Id = n,
            .Title = fmt::format("Incident {} <slow>", n),
            .State = n % 4 == 0 ? IncidentState::Resolved : IncidentState::Monitoring,
            .Monitors = std::vector<std::string>{MonitorName(n % monitors)},
            .Groups = n % 5 == 0 ? std::vector<std::string>{"Group 3"} : std::vector<std::string>{},
            .StartedUtc = Now - hours(n + 3),
            .ResolvedUtc = n % 4 == 0 ? std::optional(Now - hours(n)) : std::nullopt,
            .Updates = std::move(notes),
        });
    }
    return in;
}

StatusPageData Compose(const Inputs& in) {
    return StatusPage::Compose(in.Project, in.Settings, in.States, in.Daily, in.Windows, in.Incidents, Now);
}

void ComposeAndRender(benchmark::State& state) {
    const Inputs in = MakeInputs(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = StatusPage::Render(Compose(in));
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}

void ComposeOnly(benchmark::State& state) {
    const Inputs in = MakeInputs(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Compose(in));
}

void RenderOnly(benchmark::State& state) {
    const StatusPageData data = Compose(MakeInputs(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(StatusPage::Render(data));
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(ComposeAndRender)->Apply(Sizes);
BENCHMARK(ComposeOnly)->Apply(Sizes);
BENCHMARK(RenderOnly)->Apply(Sizes);

BENCHMARK_MAIN();
