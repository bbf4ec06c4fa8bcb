// Check all with the window open: the desktop program started offscreen over projects of 500 and of
// 2,000 URL monitors of one loopback HTTP server, checked 8 at a time, and "Check all" clicked in its
// window, once with the overview showing and once with a monitor page open. Each round first times
// the project's prober alone (the same checks through the same prober, taken on the runtime), then
// clicks Check all and measures, until the window has drawn the summary: the time from the click to
// the summary, the first gap (from the click to the first frame after it), the longest gap between
// two frames and between two turns of the Qt thread's loop (FrameGapProbe; the first gap is one of
// them), and the time until the first row showed its check. The window is left to settle before
// each click, so that no drawing of an earlier step is counted, and each round ends on the frame
// that draws the summary.
//
// Prints min / median / max over the rounds. The verdict reads the medians against the targets: the
// summary within 300 ms of the prober's own time, and no gap over 50 ms, the first included. The
// first round is the one a user meets first (every row changes its line); later rounds change less.
// Built with the project, run by hand:
//   build/desktop/tests/bench/check_all_frame_gap_bench [--rounds N] [--monitors 500,2000]
//                                                       [--view overview|page|both]
#include "app/Services/CheckRun.h"
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "bench/BenchFigures.h"
#include "bench/FrameGapProbe.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelProject.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <fmt/format.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

using namespace wrenhold;
using namespace wrenhold::testing;
using namespace std::chrono_literals;
using core::http::testing::Answering;
using core::http::testing::TestHttpServer;

constexpr std::int32_t AtATime = 8;
constexpr double GapTargetMs = 50;
constexpr double PastProberTargetMs = 300;

struct Options {
    int Rounds = 5;
    std::vector<int> Sizes{500, 2000};
    bool Overview = true;
    bool Page = true;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(fmt::format("Give a value after {}.", name));
        const std::string_view value = argv[++i];
        if (name == "--rounds") {
            options.Rounds = PositiveNumber(value, "The number of rounds");
        } else if (name == "--monitors") {
            options.Sizes.clear();
            for (std::string_view rest = value; !rest.empty();) {
                const std::size_t comma = std::min(rest.find(','), rest.size());
                options.Sizes.push_back(PositiveNumber(rest.substr(0, comma), "Each number of monitors"));
                rest.remove_prefix(std::min(comma + 1, rest.size()));
            }
        } else if (name == "--view" && (value == "overview" || value == "page" || value == "both")) {
            options.Overview = value != "page";
            options.Page = value != "overview";
        } else {
            throw std::invalid_argument(fmt::format(
                "Use --rounds N, --monitors 500,2000 and --view overview, page or both; \"{} {}\" is none of them.",
                name, value));
        }
    }
    return options;
}

// One Check all: every figure in milliseconds.
struct Round {
    double Prober = 0;
    double Summary = 0;
    double FirstGap = 0;
    double FrameGap = 0;
    double TickGap = 0;
    double FirstRow = 0;
    double Frames = 0;
};

boost::asio::awaitable<void> TakeEveryResultAsync(core::Runtime& runtime, desktop::CheckRun::CheckFunction check,
                                                  std::vector<ondrel::OndrelMonitor> monitors) {
    const desktop::CheckRun run(runtime, std::move(check), std::move(monitors), AtATime);
    std::size_t taken = 0;
    while (taken < run.Count()) taken += (co_await run.NextBatchAsync()).size();
}

// The prober alone: the project's checks through the program's own prober, from the start until
// every result has been taken on the runtime.
double ProberAloneMs(desktop::OndrelServices& services, const ondrel::OndrelProject& project) {
    core::Runtime& runtime = services.Runtime();
    QElapsedTimer clock;
    clock.start();
    boost::asio::co_spawn(runtime.Executor(), TakeEveryResultAsync(runtime, services.ProbeFor(project), *project.Monitors),
                          boost::asio::use_future)
        .get();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Processes events until the window has drawn nothing for a while.
void Settle(QQuickWindow& window) {
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection drawn =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&sinceFrame] { sinceFrame.restart(); });
    RunningProgram::WaitFor([&] { return sinceFrame.elapsed() >= 250; }, "the window to stop drawing",
                            std::chrono::minutes(2));
    QObject::disconnect(drawn);
}

Round CheckAllOnce(RunningProgram& program, const ondrel::OndrelProject& project) {
    desktop::MainViewModel& model = program.Model();
    QQuickWindow& window = program.Window();
    QQuickItem& checkAll = program.Item("CheckAllButton");
    RunningProgram::WaitFor([&] { return checkAll.isEnabled(); }, "Check all to be enabled", std::chrono::minutes(1));

    Round round{.Prober = ProberAloneMs(program.Services(), project)};
    Settle(window);

    FrameGapProbe probe(window);
    std::optional<double> firstRow;
    std::optional<double> summary;
    // The frames drawn before the summary was set; the next one is the summary's own.
    std::optional<int> framesBeforeSummary;
    // Every connection of the round goes with it.
    QObject roundScope;
    for (int i = 0; i < model.Monitors()->count(); ++i) {
        auto* row = qobject_cast<desktop::MonitorRowViewModel*>(model.Monitors()->at(i));
        // The availability line counts every check made here, so it changes in every round.
        QObject::connect(row, &desktop::MonitorRowViewModel::ondrelChanged, &roundScope, [&] {
            if (!firstRow) firstRow = probe.Now().count();
        });
    }
    QObject::connect(&model, &desktop::MainViewModel::messageChanged, &roundScope, [&] {
        if (summary || model.Message().isNull()) return;
        summary = probe.Now().count();
        framesBeforeSummary = probe.Frames();
    });

    // Counted from the click to the frame that shows the summary: the summary asks for that frame,
    // and nothing after it is measured.
    probe.Start();
    program.Click(checkAll);
    RunningProgram::WaitFor([&] { return framesBeforeSummary && probe.Frames() > *framesBeforeSummary; },
                            "the window to draw the summary of Check all", std::chrono::minutes(5));
    probe.Stop();
    if (!model.Error().isNull()) throw std::runtime_error("Check all failed: " + model.Error().toStdString());

    round.Summary = *summary;
    round.FirstGap = probe.FirstFrameGap().value_or(probe.Now()).count();
    round.FrameGap = probe.LongestFrameGap().count();
    round.TickGap = probe.LongestTickGap().count();
    round.FirstRow = firstRow.value_or(-1);
    round.Frames = probe.Frames();
    return round;
}

// Prints the case's figures and whether its medians meet the targets.
void Report(int monitors, const char* view, const std::vector<Round>& rounds) {
    std::printf("\n%d monitors, %s, %d at a time, %zu rounds; min / median / max in ms:\n", monitors, view, AtATime,
                rounds.size());
    std::vector<std::string> missed;
    const auto line = [&](const char* what, double (*figure)(const Round&), std::optional<double> target) {
        const Spread spread = SpreadOf(rounds, figure);
        std::printf("  %-34s %8.1f / %8.1f / %8.1f", what, spread.Min, spread.Median, spread.Max);
        if (target) {
            std::printf("   (target <= %.0f)", *target);
            if (spread.Median > *target) missed.emplace_back(what);
        }
        std::printf("\n");
    };
    line("prober alone", [](const Round& r) { return r.Prober; }, std::nullopt);
    line("click to summary", [](const Round& r) { return r.Summary; }, std::nullopt);
    line("summary past the prober's time", [](const Round& r) { return r.Summary - r.Prober; }, PastProberTargetMs);
    line("first gap, click to first frame", [](const Round& r) { return r.FirstGap; }, GapTargetMs);
    line("longest gap between frames", [](const Round& r) { return r.FrameGap; }, GapTargetMs);
    line("longest gap between loop turns", [](const Round& r) { return r.TickGap; }, GapTargetMs);
    line("first row's check after", [](const Round& r) { return r.FirstRow; }, std::nullopt);
    line("frames drawn (a count)", [](const Round& r) { return r.Frames; }, std::nullopt);
    if (missed.empty()) {
        std::printf("  verdict: the medians meet every target\n");
        return;
    }
    std::string list;
    for (const std::string& what : missed) list += (list.empty() ? "" : "; ") + what;
    std::printf("  verdict: misses %s\n", list.c_str());
}

int Run(const Options& options) {
    ProgramEnvironment environment;
    const TestHttpServer server(Answering(200, "OK", "Hello from the loopback."));
    for (const int size : options.Sizes) {
        std::vector<ondrel::OndrelMonitor> monitors;
        for (int i = 1; i <= size; ++i) {
            monitors.push_back({.Name = fmt::format("Site {:04}", i),
                                .Kind = ondrel::OndrelKind::Url,
                                .Address = server.Url(fmt::format("/site/{}", i))});
        }
        environment.ListProject(fmt::format("bench-{}.ondrel.json", size), fmt::format("Bench {}", size), monitors,
                                AtATime);
    }

    RunningProgram program;
    program.Start();
    desktop::MainViewModel& model = program.Model();
    RunningProgram::WaitFor([&] { return model.Projects()->count() == static_cast<int>(options.Sizes.size()); },
                            "the project list", std::chrono::minutes(1));

    for (std::size_t index = 0; index < options.Sizes.size(); ++index) {
        const int size = options.Sizes[index];
        auto* entry = qobject_cast<desktop::ProjectItemViewModel*>(model.Projects()->at(static_cast<int>(index)));
        RunningProgram::WaitFor([&] { return entry->Project().has_value(); }, "the project to load",
                                std::chrono::minutes(2));
        model.SetSelectedProject(entry);
        RunningProgram::WaitFor([&] { return model.HasProject() && model.Monitors()->count() == size; },
                                "the project's rows", std::chrono::minutes(2));
        const ondrel::OndrelProject project = *entry->Project();

        for (const bool page : {false, true}) {
            if (page ? !options.Page : !options.Overview) continue;
            model.SetSelectedMonitor(page ? qobject_cast<desktop::MonitorRowViewModel*>(model.Monitors()->at(0))
                                          : nullptr);
            RunningProgram::WaitFor([&] { return page ? model.Current() != nullptr : model.ShowsOverview(); },
                                    "the view to show", std::chrono::minutes(1));
            std::vector<Round> rounds;
            for (int round = 0; round < options.Rounds; ++round) rounds.push_back(CheckAllOnce(program, project));
            std::printf("%s\n", qPrintable(model.Message()));
            Report(size, page ? "a monitor page showing" : "the overview showing", rounds);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "check_all_frame_gap_bench: %s\n", failure.what());
        return 1;
    }
}
