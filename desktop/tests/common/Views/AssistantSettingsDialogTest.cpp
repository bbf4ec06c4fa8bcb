#include "common/Views/AssistantSettingsDialog.h"

#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "common/ViewModels/AssistantSettingsViewModel.h"
#include "core/runtime/Runtime.h"
#include "qtsupport/EventLoop.h"
#include "support/MemorySecretStore.h"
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
using assistant::AssistantProvider;
using assistant::AssistantSecrets;
using wrenhold::testing::ProcessEventsUntil;

// The assistant settings window opened as the panel opens it, over a service whose keys live in
// memory and whose settings file is the test's own.
class AssistantSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        owner_.resize(800, 900);
        owner_.show();
    }

    // Closed windows are deleted from the event loop; they go before the engine that made them.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    [[nodiscard]] fs::path File() const { return folder_.Path() / "assistant.json"; }

    [[nodiscard]] std::optional<std::string> SavedKey() const {
        return store_->Get(AssistantSecrets::Key(AssistantProvider::Anthropic));
    }

    // Opens the window; its result lands in result_ when it closes.
    void Open() {
        AssistantSettingsDialog::OpenAsync(engine_, owner_, service_, runtime_).then([this](std::optional<bool> result) {
            result_ = result;
            closed_ = true;
        });
        ASSERT_TRUE(ProcessEventsUntil([this] { return Settings() != nullptr && Settings()->isExposed(); }));
        // The model reads the settings and the key state off the Qt thread.
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Model()->IsLoading() && !Model()->KeyNote().isEmpty(); }));
    }

    // The shown window whose transient parent is the given one.
    [[nodiscard]] QQuickWindow* ShownOver(const QWindow* parent) const {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->transientParent() == parent) return qobject_cast<QQuickWindow*>(window);
        }
        return nullptr;
    }

    [[nodiscard]] QQuickWindow* Settings() const { return ShownOver(&owner_); }

    [[nodiscard]] AssistantSettingsViewModel* Model() const {
        return qobject_cast<AssistantSettingsViewModel*>(Settings()->property("model").value<QObject*>());
    }

    [[nodiscard]] static QQuickItem* Item(QQuickWindow* window, const char* name) {
        return window->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    // Presses and releases the key in the window (which the press may close).
    static void Press(QQuickWindow* window, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
    }

    static void Click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

    void WaitUntilClosed() {
        EXPECT_TRUE(ProcessEventsUntil([this] { return closed_; }));
        EXPECT_EQ(Settings(), nullptr);
    }

    wrenhold::testing::TempFolder folder_;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> store_ = std::make_shared<wrenhold::testing::MemorySecretStore>();
    assistant::AssistantService service_{nullptr, assistant::AssistantSettingsStore(File()), AssistantSecrets(store_)};
    core::Runtime runtime_;
    QQmlEngine engine_;
    QQuickWindow owner_;
    std::optional<bool> result_;
    bool closed_ = false;
};

TEST_F(AssistantSettingsDialogTest, ShowsTheSettingsModallyOverTheOwnerWithTheFocusInTheKeyBox) {
    Open();
    QQuickWindow* window = Settings();
    EXPECT_EQ(window->title(), QStringLiteral("AI Assistant"));
    EXPECT_EQ(window->width(), 560);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->modality(), Qt::WindowModal);
    EXPECT_TRUE(window->flags().testFlag(Qt::Dialog));
    ASSERT_NE(Item(window, "KeyBox"), nullptr);
    EXPECT_TRUE(Item(window, "KeyBox")->hasActiveFocus());
    EXPECT_EQ(Item(window, "ProviderBox")->property("currentText").toString(), QStringLiteral("Anthropic"));
    window->close();
    WaitUntilClosed();
    EXPECT_EQ(result_, std::nullopt) << "the close box answers nothing";
}

TEST_F(AssistantSettingsDialogTest, EnterSavesTheTypedKeyAndClosesWithTrue) {
    Open();
    Model()->SetKey(QStringLiteral(" sk-typed "));
    Press(Settings(), Qt::Key_Return);
    WaitUntilClosed();
    EXPECT_EQ(result_, true);
    EXPECT_EQ(SavedKey(), "sk-typed");
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(AssistantSettingsDialogTest, ARefusedSaveKeepsTheWindowOpenWithTheError) {
    Open();
    Press(Settings(), Qt::Key_Enter);
    ASSERT_TRUE(ProcessEventsUntil([this] { return Item(Settings(), "ErrorText")->isVisible(); }));
    EXPECT_EQ(Item(Settings(), "ErrorText")->property("text").toString(), QStringLiteral("Give your Anthropic key."));
    EXPECT_FALSE(closed_);
    Press(Settings(), Qt::Key_Escape);
    WaitUntilClosed();
    EXPECT_EQ(result_, false);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(AssistantSettingsDialogTest, ForgetKeyAsksOverTheSettingsWindowAndNoKeepsTheKey) {
    store_->Set(AssistantSecrets::Key(AssistantProvider::Anthropic), "sk-saved");
    Open();
    QQuickWindow* settings = Settings();
    QQuickItem* forget = Item(settings, "ForgetKeyButton");
    ASSERT_TRUE(forget->isVisible());
    Click(forget);
    QQuickWindow* question = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] { return (question = ShownOver(settings)) != nullptr && question->isExposed(); }));
    EXPECT_EQ(SavedKey(), "sk-saved") << "nothing is removed before the answer";
    Press(question, Qt::Key_Escape);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ShownOver(settings) == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(SavedKey(), "sk-saved");
    EXPECT_TRUE(forget->isVisible());

    Click(forget);
    ASSERT_TRUE(ProcessEventsUntil([&] { return (question = ShownOver(settings)) != nullptr; }));
    Click(Item(question, "YesButton"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !forget->isVisible(); }));
    EXPECT_EQ(SavedKey(), std::nullopt);
    settings->close();
    WaitUntilClosed();
}

}  // namespace
}  // namespace wrenhold::desktop
