// Check all with the window open: the desktop program started offscreen over a project of 500 URL
// monitors of one loopback HTTP server, checked 8 at a time, and "Check all" clicked in its window.
// It measures the longest gap between two turns of the Qt thread's loop and between two frames of
// the window (FrameGapProbe) from the click until the first row showed its check, and from then to
// the summary on the status bar, and the time until the first row showed its check. The targets: no gap of 50 ms or more, and the first row within 1 s.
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
    // The longest gaps from the click until the first row showed its check, when the window first
    // draws itself busy; the probe then measures the rest of the run.
    FrameGapProbe::Milliseconds startTickGap{};
    FrameGapProbe::Milliseconds startFrameGap{};
    for (int i = 0; i < Monitors; ++i) {
        auto* row = qobject_cast<desktop::MonitorRowViewModel*>(model.Monitors()->at(i));
        QObject::connect(row, &desktop::MonitorRowViewModel::lineChanged, row, [&] {
            if (firstRowMs) return;
            firstRowMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            startTickGap = probe.LongestTickGap();
            startFrameGap = probe.LongestFrameGap();
            probe.ForgetLongest();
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
    std::printf("longest gaps from the click to the first row's check: %.1f ms between ticks, %.1f ms between "
                "frames (target < 50)\n",
                startTickGap.count(), startFrameGap.count());
    std::printf("longest gaps from then to the summary: %.1f ms between ticks, ending %.0f ms after the click, "
                "%.1f ms between frames, over %d frames (target < 50)\n",
                probe.LongestTickGap().count(), probe.LongestTickGapEnd().count(), probe.LongestFrameGap().count(),
                probe.Frames());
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
