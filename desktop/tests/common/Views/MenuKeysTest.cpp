#include "common/Views/MenuKeys.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Views/NativeMenu.h"
#include "common/Views/NativeMenuItem.h"

#include <QCoro/QCoroTask>
#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QShortcut>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The Wrenhold.Common module is imported into this program by DialogServiceTest.cpp.

namespace wrenhold::desktop {
namespace {

QCoro::Task<> Count(int& runs) {
    ++runs;
    co_return;
}

// A command that counts its runs and can run while `allowed` is set.
struct CountedCommand {
    int runs = 0;
    bool allowed = true;
    AsyncCommand command{[this] { return Count(runs); }, [](const std::exception_ptr&) {}, [this] { return allowed; }};
};

// File > New (Ctrl+N), a separator, Edit (no gesture), Close (Ctrl+W, disabled), Nothing (Ctrl+E, no
// command); More > One > Two > Deep (F5); Check (Shift+F5) at the top.
constexpr const char* MenuWindow = R"(
import QtQuick
import Wrenhold.Common

Window {
    width: 200
    height: 100
    NativeMenu.menu: NativeMenu {
        NativeMenuItem {
            header: "File"
            menu: NativeMenu {
                NativeMenuItem { header: "New"; gesture: "Ctrl+N"; command: newCommand }
                NativeMenuItemSeparator {}
                NativeMenuItem { header: "Edit"; command: editCommand }
                NativeMenuItem { header: "Close"; gesture: "Ctrl+W"; command: closeCommand; isEnabled: false }
                NativeMenuItem { header: "Nothing"; gesture: "Ctrl+E" }
            }
        }
        NativeMenuItem {
            header: "More"
            menu: NativeMenu {
                NativeMenuItem {
                    header: "One"
                    menu: NativeMenu {
                        NativeMenuItem {
                            header: "Two"
                            menu: NativeMenu {
                                NativeMenuItem { header: "Deep"; gesture: "F5"; command: deepCommand }
                            }
                        }
                    }
                }
            }
        }
        QtObject {}
        NativeMenuItem { header: "Check"; gesture: "Shift+F5"; command: checkCommand }
    }
}
)";

class MenuKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlContext* context = engine_.rootContext();
        context->setContextProperty(QStringLiteral("newCommand"), &new_.command);
        context->setContextProperty(QStringLiteral("editCommand"), &edit_.command);
        context->setContextProperty(QStringLiteral("closeCommand"), &close_.command);
        context->setContextProperty(QStringLiteral("deepCommand"), &deep_.command);
        context->setContextProperty(QStringLiteral("checkCommand"), &check_.command);
    }

    // A hidden window made from the QML text.
    std::unique_ptr<QQuickWindow> Load(const QByteArray& qml) {
        QQmlComponent component(&engine_);
        component.setData(qml, QUrl(QStringLiteral("file:///menu-keys-test/Window.qml")));
        std::unique_ptr<QObject> made(component.create());
        EXPECT_TRUE(made) << component.errorString().toStdString();
        auto window = std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(made.get()));
        if (window) static_cast<void>(made.release());
        return window;
    }

    static void Show(QQuickWindow& window) {
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The window's shortcuts, in the order they were made.
    static QStringList Shortcuts(const QQuickWindow& window) {
        QStringList keys;
        for (const QShortcut* shortcut : window.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
            keys << shortcut->key().toString(QKeySequence::PortableText);
        }
        return keys;
    }

    [[nodiscard]] int AllRuns() const { return new_.runs + edit_.runs + close_.runs + deep_.runs + check_.runs; }

    QQmlEngine engine_;
    CountedCommand new_;
    CountedCommand edit_;
    CountedCommand close_;
    CountedCommand deep_;
    CountedCommand check_;
};

TEST_F(MenuKeysTest, ItemsWalksEveryMenuDepthFirstAndLeavesOutSeparatorsAndOtherEntries) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    const NativeMenu* menu = NativeMenu::Of(*window);
    ASSERT_NE(menu, nullptr);
    QStringList headers;
    for (const NativeMenuItem* item : MenuKeys::Items(*menu)) headers << item->Header();
    EXPECT_EQ(headers.join(", "), "File, New, Edit, Close, Nothing, More, One, Two, Deep, Check");
}

TEST_F(MenuKeysTest, EveryGestureBecomesAShortcutOnceTheWindowOpens) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    MenuKeys::Attach(*window);
    EXPECT_TRUE(Shortcuts(*window).isEmpty()) << "shortcuts before the window opened";

    Show(*window);
    const QStringList expected{"Ctrl+N", "Ctrl+W", "Ctrl+E", "F5", "Shift+F5"};
    EXPECT_EQ(Shortcuts(*window), expected);

    window->hide();
    Show(*window);
    EXPECT_EQ(Shortcuts(*window), expected) << "showing the window again added shortcuts again";
}

TEST_F(MenuKeysTest, AWindowAlreadyOpenGetsItsShortcutsAtOnce) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    Show(*window);
    MenuKeys::Attach(*window);
    EXPECT_EQ(Shortcuts(*window).size(), 5);
}

TEST_F(MenuKeysTest, AGestureRunsItsEntrysCommandAtAnyDepth) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    MenuKeys::Attach(*window);
    Show(*window);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const CountedCommand& command;
    } cases[] = {
        {"in a submenu", Qt::Key_N, Qt::ControlModifier, new_},
        {"three submenus deep", Qt::Key_F5, Qt::NoModifier, deep_},
        {"at the top", Qt::Key_F5, Qt::ShiftModifier, check_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int runs = AllRuns();
        QTest::keyClick(window.get(), c.key, c.modifiers);
        EXPECT_EQ(c.command.runs, 1);
        EXPECT_EQ(AllRuns(), runs + 1) << "another command ran as well";
    }
}

TEST_F(MenuKeysTest, AGestureAsksTheEntryAndItsCommandAfreshAtEveryPress) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    MenuKeys::Attach(*window);
    Show(*window);

    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(close_.runs, 0) << "a disabled entry ran its command";
    for (NativeMenuItem* item : MenuKeys::Items(*NativeMenu::Of(*window))) {
        if (item->Header() == "Close") item->SetIsEnabled(true);
    }
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(close_.runs, 1) << "the entry enabled later";

    new_.allowed = false;  // changed without telling anyone, as a command's condition may
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(new_.runs, 0) << "a command that cannot run ran";
    new_.allowed = true;
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(new_.runs, 1);
}

TEST_F(MenuKeysTest, AnEntryWithoutACommandRunsNothing) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    MenuKeys::Attach(*window);
    Show(*window);
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(AllRuns(), 0);
}

TEST_F(MenuKeysTest, AMenuTheSystemShowsGetsNoShortcuts) {
    const auto window = Load(MenuWindow);
    ASSERT_TRUE(window);
    auto* host = qobject_cast<NativeMenuHost*>(qmlAttachedPropertiesObject<NativeMenu>(window.get(), false));
    ASSERT_NE(host, nullptr);
    host->SetIsNativeMenuExported(true);
    MenuKeys::Attach(*window);
    Show(*window);
    EXPECT_TRUE(Shortcuts(*window).isEmpty());
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(new_.runs, 0);
}

TEST_F(MenuKeysTest, AWindowWithoutAMenuGetsNoShortcuts) {
    const auto window = Load("import QtQuick\nWindow { width: 200; height: 100 }\n");
    ASSERT_TRUE(window);
    MenuKeys::Attach(*window);
    Show(*window);
    EXPECT_EQ(NativeMenu::Of(*window), nullptr);
    EXPECT_TRUE(Shortcuts(*window).isEmpty());
}

}  // namespace
}  // namespace wrenhold::desktop
