#include "common/Views/BusyNoteLink.h"
#include "common/Views/StatusBarLink.h"
#include "common/Views/StatusHub.h"
#include "common/Views/StatusNoteLink.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>

namespace wrenhold::desktop {
namespace {

Qt::CursorShape CursorOf(QQuickWindow& window) {
    return window.contentItem()->cursor().shape();
}

class StatusHubTest : public ::testing::Test {
protected:
    // A busy note standing in the window, shown, saying the text.
    std::unique_ptr<BusyNoteLink> Busy(QQuickWindow& in, const QString& text) {
        auto note = std::make_unique<BusyNoteLink>();
        note->setText(text);
        note->setWindow(&in);
        return note;
    }

    std::unique_ptr<StatusNoteLink> Note(QQuickWindow& in, const QString& text) {
        auto note = std::make_unique<StatusNoteLink>();
        note->setText(text);
        note->setWindow(&in);
        return note;
    }

    QQuickWindow window;
    StatusHub& hub = StatusHub::Of(window);
};

TEST_F(StatusHubTest, EachWindowHasOneHubOfItsOwn) {
    QQuickWindow other;
    EXPECT_EQ(&StatusHub::Of(window), &hub);
    EXPECT_NE(&StatusHub::Of(other), &hub);
}

TEST_F(StatusHubTest, SayFollowsTheMessageOwner) {
    QObject x;
    QObject y;
    QSignalSpy changed(&hub, &StatusHub::changed);

    hub.Say(x, "Saved.");
    hub.Say(y, "  \t");
    EXPECT_EQ(hub.Message(), "Saved.") << "a note that is not the owner cleared the message";
    EXPECT_EQ(hub.MessageOwner(), &x);

    hub.Say(y, "Checked 4 monitors.");
    EXPECT_EQ(hub.Message(), "Checked 4 monitors.");
    EXPECT_EQ(hub.MessageOwner(), &y);

    hub.Say(x, "");
    EXPECT_EQ(hub.Message(), "Checked 4 monitors.");

    hub.Say(y, "");
    EXPECT_TRUE(hub.Message().isEmpty());
    EXPECT_EQ(hub.MessageOwner(), nullptr);
    EXPECT_EQ(changed.count(), 5) << "every Say raises changed";
}

TEST_F(StatusHubTest, DoingIsTheLatestNoteWithAText) {
    auto earlier = Busy(window, "Reading the history");
    auto later = Busy(window, "Checking all monitors");
    EXPECT_EQ(hub.Doing(), "Checking all monitors");

    later->setText(" ");
    EXPECT_EQ(hub.Doing(), "Reading the history");
    later->setText("Checking all monitors");
    later->setShown(false);
    EXPECT_EQ(hub.Doing(), "Reading the history");

    earlier->setText("");
    EXPECT_EQ(hub.Doing(), std::nullopt);
    EXPECT_TRUE(hub.IsBusy());
}

TEST_F(StatusHubTest, StartingAgainMovesANoteToTheEnd) {
    auto first = Busy(window, "first");
    auto second = Busy(window, "second");
    hub.Start(*first);
    EXPECT_EQ(hub.Doing(), "first");

    QSignalSpy changed(&hub, &StatusHub::changed);
    QQuickWindow elsewhere;
    hub.Stop(*Busy(elsewhere, "never here"));
    EXPECT_EQ(changed.count(), 0) << "stopping a note that is not in the list raised changed";
}

TEST_F(StatusHubTest, ShowingNotesCountAndSetTheBusyCursor) {
    ASSERT_EQ(CursorOf(window), Qt::ArrowCursor);
    auto a = Busy(window, "a");
    auto b = Busy(window, "b");
    auto c = Busy(window, "c");
    EXPECT_EQ(hub.Showing(), 3);
    EXPECT_EQ(CursorOf(window), Qt::BusyCursor);

    a->setShown(false);
    b->setWindow(nullptr);
    EXPECT_EQ(hub.Showing(), 1);
    EXPECT_EQ(CursorOf(window), Qt::BusyCursor);
    c.reset();
    EXPECT_EQ(hub.Showing(), 0);
    EXPECT_EQ(CursorOf(window), Qt::ArrowCursor);
    EXPECT_FALSE(hub.IsBusy());

    hub.Change(-1);
    EXPECT_EQ(hub.Showing(), 0) << "Showing went below 0";
}

TEST_F(StatusHubTest, AHiddenNoteIsNeverCounted) {
    BusyNoteLink note;
    note.setShown(false);
    note.setWindow(&window);
    EXPECT_EQ(hub.Showing(), 0);
    EXPECT_FALSE(hub.IsBusy());
    EXPECT_EQ(note.CountedIn(), nullptr);
}

TEST_F(StatusHubTest, ANoteMovedToAnotherWindowCountsThereOnly) {
    QQuickWindow other;
    auto note = Busy(window, "Moving");
    note->setWindow(nullptr);
    note->setWindow(&other);
    EXPECT_EQ(hub.Showing(), 0);
    EXPECT_FALSE(hub.IsBusy());
    EXPECT_EQ(StatusHub::Of(other).Showing(), 1);
    EXPECT_EQ(StatusHub::Of(other).Doing(), "Moving");
    EXPECT_EQ(note->CountedIn(), &other);
}

TEST_F(StatusHubTest, ABusyNoteHidesItsBodyOnceTheWindowHasABar) {
    auto note = Busy(window, "Saving");
    EXPECT_FALSE(note->bodyHidden());

    StatusBarLink bar;
    bar.setWindow(&window);
    EXPECT_TRUE(hub.HasBar());
    EXPECT_TRUE(note->bodyHidden());
    EXPECT_EQ(hub.Showing(), 1) << "a note hidden for the bar stopped counting";

    bar.setWindow(nullptr);
    EXPECT_TRUE(hub.HasBar()) << "detaching the bar cleared the flag";
}

TEST_F(StatusHubTest, AStatusNoteShowsItselfOnlyWithoutABar) {
    auto note = Note(window, "Saved.");
    EXPECT_TRUE(note->placed());
    EXPECT_EQ(hub.Message(), "Saved.");

    note->setText("");
    EXPECT_FALSE(note->placed());

    note->setText("Saved again.");
    StatusBarLink bar;
    bar.setWindow(&window);
    EXPECT_FALSE(note->placed());
    EXPECT_EQ(bar.message(), "Saved again.");
}

TEST_F(StatusHubTest, ADetachedOwnerTakesItsMessageAlong) {
    auto owner = Note(window, "Project saved.");
    auto other = Note(window, "");
    EXPECT_EQ(hub.Message(), "Project saved.");

    other->setWindow(nullptr);
    EXPECT_EQ(hub.Message(), "Project saved.");
    owner->setWindow(nullptr);
    EXPECT_TRUE(hub.Message().isEmpty());

    auto destroyed = Note(window, "Closing.");
    destroyed.reset();
    EXPECT_TRUE(hub.Message().isEmpty());
}

TEST_F(StatusHubTest, TheBarShowsWhatIsBeingDoneAndTheMessage) {
    StatusBarLink bar;
    bar.setWindow(&window);
    EXPECT_FALSE(bar.busy());
    EXPECT_TRUE(bar.doingText().isEmpty());

    auto earlier = Busy(window, "Reading the history");
    auto later = Busy(window, "Checking all monitors");
    EXPECT_TRUE(bar.busy());
    EXPECT_EQ(bar.doingText(), "Checking all monitors");

    later->setText("");
    EXPECT_EQ(bar.doingText(), "Reading the history");
    earlier->setText("");
    EXPECT_EQ(bar.doingText(), "Working...");

    auto message = Note(window, "2 monitors failed.");
    EXPECT_EQ(bar.message(), "2 monitors failed.");

    earlier.reset();
    later.reset();
    EXPECT_FALSE(bar.busy());
    EXPECT_TRUE(bar.doingText().isEmpty());
}

}  // namespace
}  // namespace wrenhold::desktop
