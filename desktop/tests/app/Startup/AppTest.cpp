#include "app/Startup/App.h"

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/ViewModels/MainViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "common/Diagnostics/GuardedApplication.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Settings/DesktopSettings.h"
#include "common/Settings/SettingsStore.h"
#include "common/Themes/AppTheme.h"
#include "common/ViewModels/AccountViewModel.h"
#include "qtsupport/EventLoop.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using wrenhold::testing::ProcessEventsUntil;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts on a data folder of its own, as a first run of the program does.
        saved_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_.Path().string()));
    }
    void TearDown() override {
        app_.reset();
        qputenv("XDG_DATA_HOME", saved_);
    }

    [[nodiscard]] fs::path DataFolder() const { return data_.Path() / "Wrenhold"; }

    // Builds the program's objects and its main window, as the program does before it shows it.
    App& Started() {
        app_ = std::make_unique<App>(*qobject_cast<GuardedApplication*>(QCoreApplication::instance()));
        app_->OnFrameworkInitializationCompleted();
        return *app_;
    }

    // Shows the main window and waits until it is on the screen.
    QQuickWindow& Shown() {
        QQuickWindow* window = app_->MainWindow();
        window->show();
        EXPECT_TRUE(ProcessEventsUntil([window] { return window->isExposed(); }));
        return *window;
    }

    // The visible window of the program that is not one of these, if any: the dialog just opened.
    [[nodiscard]] static QWindow* OpenedBesides(std::initializer_list<const QWindow*> known) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && std::find(known.begin(), known.end(), window) == known.end()) return window;
        }
        return nullptr;
    }

    wrenhold::testing::TempFolder data_;
    QByteArray saved_;
    std::unique_ptr<App> app_;
};

TEST_F(AppTest, BuildsNothingBeforeTheFrameworkIsReady) {
    const App app(*qobject_cast<GuardedApplication*>(QCoreApplication::instance()));
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(app.Model(), nullptr);
    EXPECT_EQ(app.Engine(), nullptr);
    EXPECT_EQ(app.Services(), nullptr);
}

TEST_F(AppTest, AFirstStartRunsOnDefaultsWithAnEmptyListAndWritesNoFile) {
    App& app = Started();
    QQuickWindow* window = app.MainWindow();
    ASSERT_NE(window, nullptr);
    // The program shows the window; the composition root leaves it hidden and reads no project yet.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->property("viewModel").value<QObject*>(), app.Model());
    Shown();

    // The start-up work runs once the event loop does: it refreshes the account first.
    AccountViewModel* account = app.Services()->AccountModel();
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([account] { return !account->AccountText().isEmpty(); }));
    EXPECT_EQ(account->AccountText(), QStringLiteral("Not signed in"));
    EXPECT_TRUE(account->Error().isNull());
    static_cast<void>(ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(200)));

    EXPECT_EQ(app.Services()->Settings().Current(), DesktopSettings{});
    EXPECT_EQ(app.Services()->Settings().Path(), DataFolder() / "desktop.json");
    EXPECT_TRUE(app.Services()->Projects().Projects().empty());
    EXPECT_EQ(app.Services()->Projects().Path(), DataFolder() / "ondrel-desktop.json");
    EXPECT_EQ(app.Model()->Projects()->count(), 0);
    EXPECT_EQ(app.Model()->SelectedProject(), nullptr);
    EXPECT_TRUE(app.Model()->IsEmpty());
    EXPECT_TRUE(app.Model()->Error().isNull());
    EXPECT_FALSE(fs::exists(DataFolder() / "desktop.json"));
    EXPECT_FALSE(fs::exists(DataFolder() / "ondrel-desktop.json"));
}

TEST_F(AppTest, StartsWithTheListedProjectsAndSelectsTheFirst) {
    fs::create_directories(DataFolder());
    const fs::path project = data_.Path() / "missing.ondrel.json";
    std::ofstream(DataFolder() / "ondrel-desktop.json") << "{\"projects\": [\"" << project.string() << "\"]}";
    App& app = Started();
    // The list is read at once, the project file only by the start-up work.
    ASSERT_EQ(app.Model()->Projects()->count(), 1);
    EXPECT_EQ(app.Model()->SelectedProject(), nullptr);
    Shown();
    ASSERT_TRUE(ProcessEventsUntil([&app] { return app.Model()->SelectedProject() != nullptr; }));
    EXPECT_FALSE(app.Model()->IsEmpty());
    EXPECT_EQ(app.Services()->Projects().Projects(), std::vector<std::string>{project.string()});
}

TEST_F(AppTest, ClosingTheMainWindowEndsTheEventLoop) {
    Started();
    QQuickWindow& window = Shown();
    QTimer::singleShot(0, &window, &QWindow::close);
    // Ends a loop that the close did not end, so that a failure does not hang the tests.
    QTimer::singleShot(std::chrono::seconds(10), [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AppTest, AFailureToBuildReachesTheCallerAndLeavesNoWindow) {
    // An RDAP base that is no http address stops the hub from being made.
    qputenv("WRENHOLD_RDAP_BASE", "ftp://rdap.example.test/domain/");
    app_ = std::make_unique<App>(*qobject_cast<GuardedApplication*>(QCoreApplication::instance()));
    EXPECT_THROW(app_->OnFrameworkInitializationCompleted(), std::exception);
    qunsetenv("WRENHOLD_RDAP_BASE");
    EXPECT_EQ(app_->MainWindow(), nullptr);
    EXPECT_EQ(app_->Model(), nullptr);
    for (const QWindow* window : QGuiApplication::topLevelWindows()) EXPECT_FALSE(window->isVisible());
}

TEST_F(AppTest, AppliesTheSavedThemeBeforeTheMainWindowFirstShows) {
    struct Case {
        const char* Saved;
        ThemeVariant Variant;
        bool Dark;
    };
    // Each case differs from the one before, so that each applies a change.
    for (const Case& theme : {Case{"Dark", ThemeVariant::Dark, true}, Case{"Light", ThemeVariant::Light, false},
                              Case{"Dark", ThemeVariant::Dark, true}}) {
        SCOPED_TRACE(theme.Saved);
        fs::create_directories(DataFolder());
        std::ofstream(DataFolder() / "desktop.json") << "{\"theme\": \"" << theme.Saved << "\"}";
        App& app = Started();
        std::optional<ThemeVariant> variantWhenShown;
        std::optional<bool> darkWhenShown;
        QObject::connect(app.MainWindow(), &QWindow::visibleChanged, app.MainWindow(), [&](bool visible) {
            if (visible && !variantWhenShown) {
                variantWhenShown = AppTheme::Instance().Variant();
                darkWhenShown = AppTheme::Instance().Dark();
            }
        });
        Shown();
        EXPECT_EQ(variantWhenShown, theme.Variant);
        EXPECT_EQ(darkWhenShown, theme.Dark);
        app_.reset();
    }
}

TEST_F(AppTest, TheMainWindowsControlsTakeTheInterFont) {
    App& app = Started();
    // The window's font is the one its controls inherit.
    EXPECT_EQ(app.MainWindow()->property("font").value<QFont>().family(), QStringLiteral("Inter"));
}

// Opens a dialog through the hub and gives what ends it: the confirmation and one of the
// application's own dialogs follow the same owner rule, each through its own function.
struct DialogKind {
    const char* Name;
    std::function<void(OndrelServices&, bool& ended)> Open;
};

void PrintTo(const DialogKind& kind, std::ostream* out) { *out << kind.Name; }

class AppDialogTest : public AppTest, public ::testing::WithParamInterface<DialogKind> {
protected:
    // Opens the dialog and gives its window once it shows; the window is closed by the caller.
    QWindow* Open(std::initializer_list<const QWindow*> known) {
        ended_ = false;
        GetParam().Open(*app_->Services(), ended_);
        QWindow* opened = nullptr;
        EXPECT_TRUE(ProcessEventsUntil([&] { return (opened = OpenedBesides(known)) != nullptr; }));
        return opened;
    }
    void CloseAndWait(QWindow& dialog) {
        dialog.close();
        EXPECT_TRUE(ProcessEventsUntil([this] { return ended_; }));
    }

    bool ended_ = false;
};

TEST_P(AppDialogTest, OpensOverTheMainWindowWhileItIsTheOnlyWindow) {
    Started();
    QQuickWindow& main = Shown();
    QWindow* dialog = Open({&main});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->transientParent(), &main);
    CloseAndWait(*dialog);
}

TEST_P(AppDialogTest, OpensOverTheVisibleWindowOpenedLast) {
    Started();
    QQuickWindow& main = Shown();
    QQuickWindow other;
    other.resize(300, 200);
    other.show();
    // Made after the other one but never shown: the rule passes over it.
    const QQuickWindow hidden;
    ASSERT_TRUE(ProcessEventsUntil([&other] { return other.isExposed(); }));
    QWindow* dialog = Open({&main, &other});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->transientParent(), &other);
    CloseAndWait(*dialog);

    // Once that window closes, dialogs go over the main window again.
    other.close();
    dialog = Open({&main});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->transientParent(), &main);
    CloseAndWait(*dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, AppDialogTest,
    ::testing::Values(
        DialogKind{"Confirmation",
                   [](OndrelServices& hub, bool& ended) {
                       hub.Dialogs()
                           .ConfirmAsync(QStringLiteral("Close Shop?"), QString())
                           .then([&ended](bool) { ended = true; });
                   }},
        DialogKind{"Secret", [](OndrelServices& hub, bool& ended) {
                       hub.Windows()
                           .AskSecretAsync("Webhook secret", "Type the secret.", {})
                           .then([&ended](const std::optional<std::string>&) { ended = true; });
                   }}),
    [](const ::testing::TestParamInfo<DialogKind>& kind) { return std::string(kind.param.Name); });

}  // namespace
}  // namespace wrenhold::desktop
