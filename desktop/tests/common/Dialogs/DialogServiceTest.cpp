#include "common/Dialogs/DialogService.h"

#include "qtsupport/EventLoop.h"

#include <QColor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The window's files import the module they belong to.
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace wrenhold::desktop {
namespace {

using wrenhold::testing::ProcessEventsUntil;

class DialogServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        owner_.resize(800, 600);
        owner_.show();
    }

    // Starts a question; the answer lands in answer_ when the window closes.
    void Ask() {
        service_.ConfirmAsync(QStringLiteral("Close <b>Shop</b>?"), QStringLiteral("The file stays where it is."))
            .then([this](bool yes) { answer_ = yes; });
        ASSERT_TRUE(ProcessEventsUntil([this] { return Asked() != nullptr && Asked()->isExposed(); }));
    }

    // The confirmation window that is open, if any.
    [[nodiscard]] QQuickWindow* Asked() const {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != &owner_ && window->isVisible()) return qobject_cast<QQuickWindow*>(window);
        }
        return nullptr;
    }

    // Presses and releases the key in the open window (which the press may close).
    void Press(Qt::Key key) const {
        QQuickWindow* window = Asked();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
    }

    [[nodiscard]] std::optional<bool> Answer() {
        EXPECT_TRUE(ProcessEventsUntil([this] { return answer_.has_value(); }));
        EXPECT_EQ(Asked(), nullptr);
        return answer_;
    }

    QQmlEngine engine_;
    QQuickWindow owner_;
    QWindow* ownerToGive_ = &owner_;
    DialogService service_{engine_, [this] { return ownerToGive_; }};
    std::optional<bool> answer_;
};

TEST_F(DialogServiceTest, WithoutAnOwnerWindowAnswersNoAndShowsNothing) {
    ownerToGive_ = nullptr;
    service_.ConfirmAsync(QStringLiteral("Forget the password?"), {}).then([this](bool yes) { answer_ = yes; });
    EXPECT_EQ(answer_, false);
    EXPECT_EQ(Asked(), nullptr);
}

TEST_F(DialogServiceTest, ShowsTheQuestionModallyOverTheOwner) {
    Ask();
    QQuickWindow* window = Asked();
    EXPECT_EQ(window->title(), QStringLiteral("Wrenhold"));
    EXPECT_EQ(window->width(), 480);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->transientParent(), &owner_);
    EXPECT_EQ(window->modality(), Qt::WindowModal);
    const auto* question = window->findChild<QQuickItem*>(QStringLiteral("QuestionText"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->property("text").toString(), QStringLiteral("Close <b>Shop</b>?"));
    // The detail takes the shared styles' muted colour of the light theme.
    const auto* detail = window->findChild<QQuickItem*>(QStringLiteral("DetailText"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->property("color").value<QColor>(), QColor(QStringLiteral("#99000000")));
    window->close();
    EXPECT_EQ(Answer(), false);
}

TEST_F(DialogServiceTest, OnlyYesAnswersYes) {
    Ask();
    auto* yes = Asked()->findChild<QQuickItem*>(QStringLiteral("YesButton"));
    ASSERT_NE(yes, nullptr);
    QMetaObject::invokeMethod(yes, "clicked");
    EXPECT_EQ(Answer(), true);
}

// Enter presses "Yes", the default button drawn in the accent colour; Escape and "No" answer no.
TEST_F(DialogServiceTest, NoAndEscapeAnswerNoAndEnterPressesTheDefaultYes) {
    Ask();
    QMetaObject::invokeMethod(Asked()->findChild<QQuickItem*>(QStringLiteral("NoButton")), "clicked");
    EXPECT_EQ(Answer(), false);
    const std::vector<std::pair<Qt::Key, bool>> keys{
        {Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto& [key, yes] : keys) {
        answer_.reset();
        Ask();
        Press(key);
        EXPECT_EQ(Answer(), yes) << key;
    }
}

}  // namespace
}  // namespace wrenhold::desktop
