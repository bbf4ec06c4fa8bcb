// Opening a monitor page with a full span: a page whose history store answers at once with 500 checks
// of the span and, for the host, 100 reports (ScriptedPages), shown in a window offscreen as the main
// window shows a page. Each round starts from an empty window that has stopped drawing, then "clicks"
// the monitor as the main window's model does on a selection (the page goes into the view and its
// history read starts) and measures until the reads have landed and the window has drawn them: the
// first gap (from the click to the first frame), the longest gap between two turns of the Qt
// thread's loop and between two frames (FrameGapProbe), and the time until the page's reads ended
// and until the frame that shows them.
//
// Prints min / median / max over the rounds, per kind of page. The verdict reads the medians against
// the targets: the first frame within 100 ms of the click, and no loop gap over 50 ms.
// Built with the project, run by hand:
//   build/desktop/tests/bench/monitor_page_bench [--rounds N] [--checks 500] [--reports 100]
#include "app/ViewModels/MonitorViewModel.h"
#include "bench/BenchFigures.h"
#include "bench/FrameGapProbe.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"
#include "program/ScriptedPages.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <fmt/format.h>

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

constexpr double FirstFrameTargetMs = 100;
constexpr double GapTargetMs = 50;

struct Options {
    int Rounds = 7;
    int Checks = 500;
    int Reports = 100;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(fmt::format("Give a value after {}.", name));
        const std::string_view value = argv[++i];
        if (name == "--rounds") {
            options.Rounds = PositiveNumber(value, "The number of rounds");
        } else if (name == "--checks") {
            options.Checks = PositiveNumber(value, "The number of checks");
        } else if (name == "--reports") {
            options.Reports = PositiveNumber(value, "The number of reports");
        } else {
            throw std::invalid_argument(fmt::format(
                "Use --rounds N, --checks N and --reports N; \"{} {}\" is none of them.", name, value));
        }
    }
    return options;
}

// One opening of a page: every figure in milliseconds.
struct Round {
    double FirstFrame = 0;
    double TickGap = 0;
    double FrameGap = 0;
    double Read = 0;
    double Shown = 0;
    double Frames = 0;
};

// Processes events until the window has drawn nothing for a while.
void Settle(QQuickWindow& window) {
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection drawn =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&sinceFrame] { sinceFrame.restart(); });
    RunningProgram::WaitFor([&] { return sinceFrame.elapsed() >= 250; }, "the window to stop drawing",
                            std::chrono::minutes(1));
    QObject::disconnect(drawn);
}

Round OpenOnce(ScriptedPages& pages, ScriptedPages::Kind kind) {
    QQuickWindow& window = pages.Window();
    pages.Open(nullptr);
    const std::unique_ptr<desktop::MonitorViewModel> page = pages.NewPage(kind);
    Settle(window);

    FrameGapProbe probe(window);
    probe.Start();
    pages.Open(page.get());
    ScriptedPages::WaitUntilRead(*page);
    Round round{.Read = probe.Now().count()};
    const int framesBefore = probe.Frames();
    RunningProgram::WaitFor([&] { return probe.Frames() > framesBefore; }, "the window to draw the page's reads");
    probe.Stop();
    round.Shown = probe.Now().count();
    round.FirstFrame = probe.FirstFrameGap().value_or(probe.Now()).count();
    round.TickGap = probe.LongestTickGap().count();
    round.FrameGap = probe.LongestFrameGap().count();
    round.Frames = probe.Frames();
    pages.Open(nullptr);
    return round;
}

// Prints the case's figures and whether its medians meet the targets.
void Report(const char* what, const Options& options, const std::vector<Round>& rounds) {
    std::printf("\n%s page, %d checks and %d reports in the span, %zu rounds; min / median / max in ms:\n", what,
                options.Checks, options.Reports, rounds.size());
    std::vector<std::string> missed;
    const auto line = [&](const char* figure, double (*of)(const Round&), std::optional<double> target) {
        const Spread spread = SpreadOf(rounds, of);
        std::printf("  %-36s %8.1f / %8.1f / %8.1f", figure, spread.Min, spread.Median, spread.Max);
        if (target) {
            std::printf("   (target <= %.0f)", *target);
            if (spread.Median > *target) missed.emplace_back(figure);
        }
        std::printf("\n");
    };
    line("first frame after the click", [](const Round& r) { return r.FirstFrame; }, FirstFrameTargetMs);
    line("longest gap between loop turns", [](const Round& r) { return r.TickGap; }, GapTargetMs);
    line("longest gap between frames", [](const Round& r) { return r.FrameGap; }, std::nullopt);
    line("reads ended after", [](const Round& r) { return r.Read; }, std::nullopt);
    line("reads drawn after", [](const Round& r) { return r.Shown; }, std::nullopt);
    line("frames drawn (a count)", [](const Round& r) { return r.Frames; }, std::nullopt);
    if (missed.empty()) {
        std::printf("  verdict: the medians meet every target\n");
        return;
    }
    std::string list;
    for (const std::string& figure : missed) list += (list.empty() ? "" : "; ") + figure;
    std::printf("  verdict: misses %s\n", list.c_str());
}

int Run(const Options& options) {
    ProgramEnvironment environment;
    // The program gives the page's window its engine, style and fonts, as a user's program has them.
    RunningProgram program;
    program.Start();
    ScriptedPages pages(program.Engine(), options.Checks, options.Reports);
    const struct {
        const char* Name;
        ScriptedPages::Kind Kind;
    } kinds[] = {{"A host", ScriptedPages::Kind::Host}, {"A URL monitor", ScriptedPages::Kind::Url}};
    for (const auto& kind : kinds) {
        std::vector<Round> rounds;
        for (int round = 0; round < options.Rounds; ++round) rounds.push_back(OpenOnce(pages, kind.Kind));
        Report(kind.Name, options, rounds);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "monitor_page_bench: %s\n", failure.what());
        return 1;
    }
}
