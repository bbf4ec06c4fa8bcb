#include "common/Views/SettingsDialog.h"

#include "common/Settings/SettingsStore.h"
#include "common/ViewModels/SettingsViewModel.h"
#include "core/io/FileIo.h"
#include "qtsupport/EventLoop.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using wrenhold::testing::ProcessEventsUntil;

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        owner_.resize(800, 700);
        owner_.show();
        store_.Save({.TenantId = "contoso"});
        before_ = core::ReadFileBytes(File());
        model_ = std::make_unique<SettingsViewModel>(store_, false);
    }

    // The closed window is deleted from the event loop; it goes before the engine that made it.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    [[nodiscard]] fs::path File() const { return folder_.Path() / "desktop.json"; }

    // Opens the window; its result lands in result_ when it closes.
    void Open() {
        SettingsDialog::ShowAsync(engine_, owner_, *model_).then([this](std::optional<bool> result) {
            result_ = result;
            closed_ = true;
        });
        ASSERT_TRUE(ProcessEventsUntil([this] { return Shown() != nullptr && Shown()->isExposed(); }));
    }

    [[nodiscard]] QQuickWindow* Shown() const {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != &owner_ && window->isVisible()) return qobject_cast<QQuickWindow*>(window);
        }
        return nullptr;
    }

    [[nodiscard]] QQuickItem* Item(const char* name) const {
        return Shown()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    // Presses and releases the key in the open window (which the press may close).
    void Press(Qt::Key key) const {
        QQuickWindow* window = Shown();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
    }

    void WaitUntilClosed() {
        EXPECT_TRUE(ProcessEventsUntil([this] { return closed_; }));
        EXPECT_EQ(Shown(), nullptr);
    }

    wrenhold::testing::TempFolder folder_;
    SettingsStore store_{File()};
    std::unique_ptr<SettingsViewModel> model_;
    QQmlEngine engine_;
    QQuickWindow owner_;
    std::string before_;
    std::optional<bool> result_;
    bool closed_ = false;
};

TEST_F(SettingsDialogTest, ShowsTheSettingsModallyOverTheOwner) {
    Open();
    QQuickWindow* window = Shown();
    EXPECT_EQ(window->title(), QStringLiteral("Settings"));
    EXPECT_EQ(window->width(), 560);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->transientParent(), &owner_);
    EXPECT_EQ(window->modality(), Qt::WindowModal);
    ASSERT_NE(Item("TenantBox"), nullptr);
    EXPECT_EQ(Item("TenantBox")->property("text").toString(), QStringLiteral("contoso"));
    EXPECT_TRUE(Item("TenantBox")->hasActiveFocus());
    EXPECT_FALSE(Item("RulesFileGroup")->isVisible()) << "this program hides the rules file";
    window->close();
    WaitUntilClosed();
}

TEST_F(SettingsDialogTest, EnterSavesAndClosesWithTrue) {
    Open();
    model_->SetTenantId(QStringLiteral("fabrikam"));
    Press(Qt::Key_Return);
    WaitUntilClosed();
    EXPECT_EQ(result_, true);
    EXPECT_EQ(store_.Current().TenantId, "fabrikam");
}

TEST_F(SettingsDialogTest, TheKeypadsEnterSavesToo) {
    Open();
    Press(Qt::Key_Enter);
    WaitUntilClosed();
    EXPECT_EQ(result_, true);
}

TEST_F(SettingsDialogTest, EscapeCancelsWithFalseAndLeavesTheFileAlone) {
    Open();
    model_->SetTenantId(QStringLiteral("fabrikam"));
    Press(Qt::Key_Escape);
    WaitUntilClosed();
    EXPECT_EQ(result_, false);
    EXPECT_EQ(core::ReadFileBytes(File()), before_);
    EXPECT_EQ(store_.Current().TenantId, "contoso");
}

TEST_F(SettingsDialogTest, TheCloseBoxGivesNoResultAndLeavesTheFileAlone) {
    Open();
    model_->SetTenantId(QStringLiteral("fabrikam"));
    Shown()->close();
    WaitUntilClosed();
    EXPECT_EQ(result_, std::nullopt);
    EXPECT_EQ(core::ReadFileBytes(File()), before_);
}

TEST_F(SettingsDialogTest, AFailedSaveKeepsTheWindowOpenWithItsError) {
    Open();
    fs::remove(File());
    fs::create_directories(File() / "blocked");
    Press(Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_FALSE(closed_);
    EXPECT_TRUE(Item("ErrorText")->isVisible());
    EXPECT_TRUE(Item("ErrorText")->property("text").toString().startsWith(QStringLiteral("Could not save the settings: ")));
    Press(Qt::Key_Escape);
    WaitUntilClosed();
    EXPECT_EQ(result_, false);
}

}  // namespace
}  // namespace wrenhold::desktop
