// Pictures of the desktop program for a person to look at: the program started offscreen over a
// project of loopback monitors, checked once, then the main window with the overview, a monitor's
// page and each dialog, the main window with the assistant's dock on a conversation and the
// assistant's settings window, and the whole pages of a URL monitor, a host and a heartbeat over a
// history store that answers from a script (every section with its data), in the light and the
// dark theme, written as PNG files. Built with the tests, run by hand:
//   build/desktop/tests/screens/ondrel_screens [folder]
// The folder is build/screens unless given.
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/Views/MainWindowActions.h"
#include "app/Views/OndrelWindows.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Themes/AppTheme.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/Views/AssistantSettingsDialog.h"
#include "core/http/TestHttpServer.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/project/OndrelMonitor.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"
#include "program/ScriptedPages.h"
#include "screens/ScriptedAssistant.h"
#include "screens/WindowShots.h"

#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

using namespace wrenhold;
using namespace wrenhold::testing;
using core::http::testing::Answering;
using core::http::testing::TestHttpServer;

// Monitors in two groups, one of them failing, so that the cards show more than one colour.
std::vector<ondrel::OndrelMonitor> Monitors(const TestHttpServer& answering, const TestHttpServer& failing) {
    const auto url = [](const char* name, std::string address, const char* group) {
        return ondrel::OndrelMonitor{
            .Name = name, .Kind = ondrel::OndrelKind::Url, .Address = std::move(address), .Group = group};
    };
    return {url("Shop", answering.Url("/"), "Web"), url("Checkout", answering.Url("/checkout"), "Web"),
            url("Orders API", failing.Url("/orders"), "Back office"),
            ondrel::OndrelMonitor{.Name = "Database",
                                  .Kind = ondrel::OndrelKind::Port,
                                  .Address = "127.0.0.1",
                                  .Group = "Back office",
                                  .Port = ondrel::testing::ClosedPort()}};
}

void ShootTheme(RunningProgram& program, const WindowShots& shots, const QString& theme,
                const std::filesystem::path& dataFolder) {
    desktop::MainViewModel& model = program.Model();
    QQuickWindow& window = program.Window();

    model.SetSelectedMonitor(nullptr);
    shots.Shoot(window, "main-overview-" + theme);
    model.SetSelectedMonitor(qobject_cast<desktop::MonitorRowViewModel*>(model.Monitors()->at(0)));
    RunningProgram::WaitFor([&] { return model.Current() != nullptr; }, "the monitor's page");
    shots.Shoot(window, "monitor-page-" + theme);
    model.SetSelectedMonitor(nullptr);

    // Through the window where it opens them, else as the program's callers ask.
    shots.ShootDialog("new-project-" + theme, [&] { program.Click(program.Item("AddProjectButton")); });
    shots.ShootDialog("settings-" + theme, [&] { QMetaObject::invokeMethod(&window, "showSettings"); });
    const auto* actions = window.findChild<desktop::MainWindowActions*>();
    if (actions == nullptr) throw std::runtime_error("The main window has no actions object to open the about window.");
    shots.ShootDialog("about-" + theme, [&] { actions->showAbout(&window); });
    desktop::OndrelWindows dialogs(program.Engine(), [&window] { return &window; }, dataFolder / "projects");
    shots.ShootDialog("password-" + theme,
                      [&] { return dialogs.AskPasswordAsync("sql01.example.test", "ops", std::nullopt); });
    shots.ShootDialog("secret-" + theme, [&] {
        return dialogs.AskSecretAsync("Password for ops on Shop",
                                      "Wrenhold gives it to 127.0.0.1 only, and keeps it in the system's secure store, "
                                      "never in the project file or a log. An installed collector service keeps its "
                                      "own: save it there with wrenhold ondrel password --service.",
                                      {});
    });
    shots.ShootDialog("history-store-" + theme, [&] {
        return dialogs.AskStoreAsync("History store for Shop", &desktop::MainViewModel::CheckStore);
    });
    shots.ShootDialog("service-" + theme, [&] { return model.OpenServiceCommand()->ExecuteAsync(); });
}

// The main window with the assistant's dock open on a conversation that waits for a decision, and the
// assistant's settings window over the same set-up. The dock shows the scripted chat in place of the
// program's own, whose provider would be asked over the network.
void ShootAssistant(RunningProgram& program, ScriptedAssistant& chat, const WindowShots& shots, const QString& theme) {
    desktop::MainViewModel& model = program.Model();
    QQuickWindow& window = program.Window();
    QQuickItem& dock = program.Item("AssistantDock");
    if (!dock.setProperty("assistant", QVariant::fromValue(&chat.Model()))) {
        throw std::runtime_error("The main window's assistant dock takes no chat model.");
    }
    if (!model.ShowAssistant()) model.ToggleAssistantCommand()->execute();
    RunningProgram::WaitFor([&] { return dock.isVisible() && dock.width() > 0; }, "the assistant's dock to show");
    shots.Shoot(window, "main-assistant-" + theme);
    shots.ShootDialog("assistant-settings-" + theme, [&] {
        return desktop::AssistantSettingsDialog::OpenAsync(program.Engine(), window, chat.Service(), chat.Runtime());
    });
    model.ToggleAssistantCommand()->execute();
    RunningProgram::WaitFor([&] { return !model.ShowAssistant(); }, "the assistant's dock to hide");
}

// Each kind's page with its history read, in the window of its own that is as tall as the page.
void ShootPages(ScriptedPages& pages, const WindowShots& shots, const QString& theme) {
    const struct {
        const char* Name;
        ScriptedPages::Kind Kind;
    } kinds[] = {{"page-url-", ScriptedPages::Kind::Url},
                 {"page-host-", ScriptedPages::Kind::Host},
                 {"page-heartbeat-", ScriptedPages::Kind::Heartbeat}};
    for (const auto& kind : kinds) {
        const std::unique_ptr<desktop::MonitorViewModel> page = pages.NewPage(kind.Kind);
        pages.Open(page.get());
        ScriptedPages::WaitUntilRead(*page);
        shots.Shoot(pages.Window(), QString::fromLatin1(kind.Name) + theme);
        pages.Open(nullptr);
    }
}

int Run(const QString& folder) {
    ProgramEnvironment environment;
    const TestHttpServer answering(Answering(200, "OK", "Hello from the loopback."));
    const TestHttpServer failing(Answering(503, "Service Unavailable", "Hello from the loopback."));
    environment.ListProject("shop.ondrel.json", "Shop", Monitors(answering, failing), 8);

    RunningProgram program;
    program.Start();
    desktop::MainViewModel& model = program.Model();
    RunningProgram::WaitFor([&] { return model.HasProject(); }, "the project to load");
    QQuickItem& checkAll = program.Item("CheckAllButton");
    RunningProgram::WaitFor([&] { return checkAll.isEnabled(); }, "Check all to be enabled");
    program.Click(checkAll);
    RunningProgram::WaitFor([&] { return !model.Message().isNull(); }, "the summary of Check all");

    const WindowShots shots(folder);
    ScriptedPages pages(program.Engine(), 120, 60);
    ScriptedAssistant chat;
    chat.AskUntilDecision();
    desktop::AppTheme& theme = desktop::AppTheme::Instance();
    theme.SetVariant(desktop::ThemeVariant::Light);
    ShootTheme(program, shots, QStringLiteral("light"), environment.DataFolder());
    ShootAssistant(program, chat, shots, QStringLiteral("light"));
    ShootPages(pages, shots, QStringLiteral("light"));
    theme.SetVariant(desktop::ThemeVariant::Dark);
    ShootTheme(program, shots, QStringLiteral("dark"), environment.DataFolder());
    ShootAssistant(program, chat, shots, QStringLiteral("dark"));
    ShootPages(pages, shots, QStringLiteral("dark"));
    std::printf("Wrote the pictures to %s\n", qPrintable(shots.Folder()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(WRENHOLD_SCREENS_FOLDER));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ondrel_screens: %s\n", failure.what());
        return 1;
    }
}
