// Check all with the window open: the desktop program started offscreen over a project of 500 URL
// monitors of one loopback HTTP server, checked 8 at a time, and "Check all" clicked in its window.
// From the click to the summary on the status bar it measures the longest gap between two turns of
// the Qt thread's loop and between two frames of the window (FrameGapProbe), and the time until the
// first row showed its check. The targets: no gap of 50 ms or more, and the first row within 1 s.
// Built with the project, run by hand:
//   build/desktop/tests/bench/check_all_frame_gap_bench
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "bench/FrameGapProbe.h"
#include "core/http/TestHttpServer.h"
#include "engine/project/OndrelMonitor.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>
#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

using namespace wrenhold;
using namespace wrenhold::testing;
using core::http::testing::Answering;
using core::http::testing::TestHttpServer;

constexpr int Monitors = 500;
constexpr std::int32_t AtATime = 8;

int Run() {
    ProgramEnvironment environment;
    const TestHttpServer server(Answering(200, "OK", "Hello from the loopback."));
    std::vector<ondrel::OndrelMonitor> monitors;
    for (int i = 1; i <= Monitors; ++i) {
        monitors.push_back({.Name = fmt::format("Site {:03}", i),
                            .Kind = ondrel::OndrelKind::Url,
                            .Address = server.Url(fmt::format("/site/{}", i))});
    }
    environment.ListProject("bench.ondrel.json", "Bench", monitors, AtATime);

    RunningProgram program;
    program.Start();
    desktop::MainViewModel& model = program.Model();
    RunningProgram::WaitFor([&] { return model.HasProject() && model.Monitors()->count() == Monitors; },
                            "the project's rows", std::chrono::seconds(60));
    QQuickItem& checkAll = program.Item("CheckAllButton");
    RunningProgram::WaitFor([&] { return checkAll.isEnabled(); }, "Check all to be enabled", std::chrono::seconds(60));

    FrameGapProbe probe(program.Window());
    QElapsedTimer clock;
    std::optional<double> firstRowMs;
    int rowsShown = 0;
    // The longest gaps while the checks came in, that is, until the last row showed its check.
    FrameGapProbe::Milliseconds checkingTickGap{};
    FrameGapProbe::Milliseconds checkingFrameGap{};
    for (int i = 0; i < Monitors; ++i) {
        auto* row = qobject_cast<desktop::MonitorRowViewModel*>(model.Monitors()->at(i));
        QObject::connect(row, &desktop::MonitorRowViewModel::lineChanged, row, [&] {
            if (!firstRowMs) firstRowMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (++rowsShown == Monitors) {
                checkingTickGap = probe.LongestTickGap();
                checkingFrameGap = probe.LongestFrameGap();
            }
        });
    }

    probe.Start();
    clock.start();
    program.Click(checkAll);
    RunningProgram::WaitFor([&] { return !model.Message().isNull(); }, "the summary of Check all",
                            std::chrono::minutes(5));
    const double totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    probe.Stop();

    std::printf("%s\n", qPrintable(model.Message()));
    std::printf("Check all of %d monitors, %d at a time: %.0f ms to the summary\n", Monitors, AtATime, totalMs);
    std::printf("longest gap between Qt thread ticks: %.1f ms, ending %.0f ms after the click (target < 50)\n",
                probe.LongestTickGap().count(), probe.LongestTickGapEnd().count());
    std::printf("longest gap between frames: %.1f ms over %d frames (target < 50)\n", probe.LongestFrameGap().count(),
                probe.Frames());
    std::printf("longest gaps until the last row showed its check: %.1f ms between ticks, %.1f ms between frames\n",
                checkingTickGap.count(), checkingFrameGap.count());
    std::printf("first row updated after: %.1f ms (target < 1000)\n", firstRowMs.value_or(-1.0));
    return 0;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "check_all_frame_gap_bench: %s\n", failure.what());
        return 1;
    }
}
