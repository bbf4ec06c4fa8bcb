#include "common/Views/AboutDialog.h"
#include "common/Views/UpdateDialog.h"

#include "common/ViewModels/UpdateViewModel.h"
#include "core/http/HttpClient.h"
#include "core/http/TimedHttpClient.h"
#include "core/runtime/Runtime.h"

#include "core/http/CannedServer.h"
#include "qtsupport/EventLoop.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;
using wrenhold::testing::ProcessEventsUntil;

// The update and about windows as the program opens them: modally over an owner, until closed.
class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        owner_.resize(800, 700);
        owner_.show();
        core::updates::UpdateClient client(core::http::TimedHttpClient(http_, 10s), feed_.Url("/version.json"), "1.2.0");
        QString checking = UpdateViewModel::CheckingText(client);
        model_ = std::make_unique<UpdateViewModel>(runtime_, std::move(client), std::move(checking));
    }

    // The closed window is deleted from the event loop; it goes before the engine that made it.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void OpenUpdate() {
        UpdateDialog::ShowAsync(engine_, owner_, *model_).then([this] { closed_ = true; });
        ASSERT_TRUE(ProcessEventsUntil([this] { return Shown() != nullptr && Shown()->isExposed(); }));
    }

    [[nodiscard]] QQuickWindow* Shown() const {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != &owner_ && window->isVisible()) return qobject_cast<QQuickWindow*>(window);
        }
        return nullptr;
    }

    void Press(Qt::Key key) const {
        QQuickWindow* window = Shown();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
    }

    core::Runtime runtime_;
    core::http::testing::CannedServer feed_;
    std::shared_ptr<core::http::HttpClient> http_ = std::make_shared<core::http::HttpClient>();
    std::unique_ptr<UpdateViewModel> model_;
    QQmlEngine engine_;
    QWindow owner_;
    bool closed_ = false;
};

TEST_F(UpdateDialogTest, ChecksOnceAsItOpensAndShowsTheAnswer) {
    feed_.Answer(200, "OK", R"({"version":"1.3.0"})");
    OpenUpdate();
    EXPECT_EQ(Shown()->title(), QStringLiteral("Check for updates"));
    EXPECT_EQ(Shown()->width(), 480);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !model_->IsBusy() && model_->CanDownload(); }));
    const auto* text = Shown()->findChild<QQuickItem*>(QStringLiteral("UpdateText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString().toStdString(), "Wrenhold 1.3.0 is out. You have 1.2.0.");
    EXPECT_TRUE(Shown()->findChild<QQuickItem*>(QStringLiteral("DownloadButton"))->isVisible());

    Press(Qt::Key_Return);
    EXPECT_TRUE(ProcessEventsUntil([this] { return closed_; }));
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(UpdateDialogTest, ClosingDuringTheCheckEndsItQuietly) {
    feed_.Silence();
    OpenUpdate();
    ASSERT_TRUE(model_->IsBusy());
    Press(Qt::Key_Escape);
    EXPECT_TRUE(ProcessEventsUntil([this] { return closed_; }));
    EXPECT_TRUE(ProcessEventsUntil([this] { return !model_->IsBusy(); }));
    // The feed that was asked is the loopback one.
    EXPECT_EQ(model_->Text().toStdString(), "Checking 127.0.0.1:" + std::to_string(feed_.Server().Port()) + "...");
    EXPECT_FALSE(model_->CanDownload());
}

TEST_F(UpdateDialogTest, TheAboutWindowIsTitledWithTheNameAndClosesWithEscape) {
    AboutDialog::ShowAsync(engine_, owner_, QStringLiteral("Wrenhold Ondrel"), QStringLiteral("A note."))
        .then([this] { closed_ = true; });
    ASSERT_TRUE(ProcessEventsUntil([this] { return Shown() != nullptr && Shown()->isExposed(); }));
    EXPECT_EQ(Shown()->title(), QStringLiteral("About Wrenhold Ondrel"));
    EXPECT_EQ(Shown()->width(), 480);
    EXPECT_EQ(Shown()->findChild<QQuickItem*>(QStringLiteral("NoteText"))->property("text").toString(),
              QStringLiteral("A note."));
    Press(Qt::Key_Escape);
    EXPECT_TRUE(ProcessEventsUntil([this] { return closed_; }));
    EXPECT_EQ(Shown(), nullptr);
}

}  // namespace
}  // namespace wrenhold::desktop
