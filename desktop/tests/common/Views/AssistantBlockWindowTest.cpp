#include "common/Views/AssistantBlockWindow.h"

#include "common/ViewModels/AssistantBlockViewModel.h"
#include "common/ViewModels/AssistantBlocks.h"
#include "common/ViewModels/ObjectListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

// Blocks of one line each at ten characters a line and ten pixels a line: each is guessed 16 pixels
// tall (its line and the item's gap below it), so with a spacing of 4 block i starts at 20 * i.
class AssistantBlockWindowTest : public ::testing::Test {
protected:
    AssistantBlockWindowTest() {
        window_.SetLineHeight(10);
        window_.SetCharacterWidth(10);
        window_.SetWidth(100);
        window_.SetSpacing(4);
        window_.SetBlocks(&blocks_);
    }

    void Add(int count) {
        for (int i = 0; i < count; ++i) {
            blocks_.Append(std::make_unique<AssistantBlockViewModel>(
                AssistantBlock{.IsCode = false, .Language = {}, .Text = "block"}));
        }
    }

    void Show(double from, double to) {
        window_.SetShownFrom(from);
        window_.SetShownTo(to);
    }

    // The positions among the blocks of the blocks listed, in order.
    [[nodiscard]] std::vector<int> Listed() const {
        std::vector<int> listed;
        for (int row = 0; row < window_.rowCount(); ++row) {
            listed.push_back(window_.data(window_.index(row), AssistantBlockWindow::BlockIndexRole).toInt());
        }
        return listed;
    }

    [[nodiscard]] double TopOfRow(int row) const {
        return window_.data(window_.index(row), AssistantBlockWindow::TopRole).toDouble();
    }

    [[nodiscard]] QObject* BlockOfRow(int row) const {
        return window_.data(window_.index(row), AssistantBlockWindow::BlockRole).value<QObject*>();
    }

    ObjectListModel blocks_;
    AssistantBlockWindow window_;
};

TEST_F(AssistantBlockWindowTest, ListsTheBlocksThatMeetThePartOnShowAtTheirGuessedPlaces) {
    Show(30, 70);
    Add(100);

    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(TopOfRow(0), 20);
    EXPECT_DOUBLE_EQ(TopOfRow(2), 60);
    EXPECT_EQ(BlockOfRow(0), blocks_.at(1));
    EXPECT_DOUBLE_EQ(window_.Height(), 100 * 20 - 4);
}

TEST_F(AssistantBlockWindowTest, AMeasureMovesTheBlocksBelowAndNotThoseAbove) {
    Show(0, 1000);
    Add(10);
    QSignalSpy moved(&window_, &QAbstractItemModel::dataChanged);

    window_.measure(3, 116);

    EXPECT_DOUBLE_EQ(TopOfRow(3), 60);
    EXPECT_DOUBLE_EQ(TopOfRow(4), 180);
    EXPECT_DOUBLE_EQ(TopOfRow(9), 280);
    EXPECT_DOUBLE_EQ(window_.Height(), 10 * 20 - 4 + 100);
    // Only the rows that moved were told.
    EXPECT_EQ(moved.count(), 6);
}

TEST_F(AssistantBlockWindowTest, BlocksAddedBelowThePartOnShowLeaveTheRowsAlone) {
    Show(30, 70);
    Add(10);
    QSignalSpy inserted(&window_, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&window_, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&window_, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&window_, &QAbstractItemModel::dataChanged);

    Add(1000);

    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(inserted.count() + removed.count() + reset.count() + moved.count(), 0);
    EXPECT_DOUBLE_EQ(window_.Height(), 1010 * 20 - 4);
}

TEST_F(AssistantBlockWindowTest, AMoveOfThePartOnShowKeepsTheRowsThatStay) {
    Show(30, 70);
    Add(10);
    QObject* const kept = BlockOfRow(2);
    QSignalSpy inserted(&window_, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&window_, &QAbstractItemModel::rowsRemoved);

    Show(50, 90);

    EXPECT_EQ(Listed(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(BlockOfRow(1), kept);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.front().at(1).toInt(), 0);
    EXPECT_EQ(removed.front().at(2).toInt(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 2);

    // A jump far away lists the blocks there alone.
    Show(1000, 1000);
    EXPECT_TRUE(Listed().empty());
    Show(150, 170);
    EXPECT_EQ(Listed(), (std::vector<int>{7, 8}));
}

// A view that follows the end lists the last stretch of the blocks as they are placed, whatever part
// it showed before.
TEST_F(AssistantBlockWindowTest, AnEndReachListsTheLastBlocksAsPlaced) {
    Show(170, 200);
    Add(10);
    window_.SetEndReach(50);
    EXPECT_EQ(Listed(), (std::vector<int>{7, 8, 9}));

    // A block above measured taller moves the end, and the rows with it, in the same step.
    window_.measure(8, 96);
    EXPECT_EQ(Listed(), (std::vector<int>{8, 9}));
    Add(1);
    EXPECT_EQ(Listed(), (std::vector<int>{8, 9, 10}));

    // A view that lags behind the end keeps what it shows, up to three reaches above the end.
    Show(150, 180);
    EXPECT_EQ(Listed(), (std::vector<int>{7, 8, 9, 10}));
    Show(0, 30);
    EXPECT_EQ(Listed(), (std::vector<int>{7, 8, 9, 10}));

    window_.SetEndReach(0);
    EXPECT_EQ(Listed(), (std::vector<int>{0, 1}));
}

// The panel's items measure their blocks as they are made, from within the insertion of their rows.
TEST_F(AssistantBlockWindowTest, MeasuresTakenWhileRowsAreInsertedPlaceTheBlocksInTurn) {
    Show(0, 100);
    const QMetaObject::Connection measuring =
        QObject::connect(&window_, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) {
                window_.measure(window_.data(window_.index(row), AssistantBlockWindow::BlockIndexRole).toInt(), 36);
            }
        });

    Add(10);

    // Each block is 40 pixels with its spacing: those starting up to 100 are listed, at their places.
    EXPECT_EQ(Listed(), (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(TopOfRow(2), 80);
    EXPECT_DOUBLE_EQ(window_.Height(), 3 * 40 + 7 * 20 - 4);
    QObject::disconnect(measuring);
}

TEST_F(AssistantBlockWindowTest, AMeasureHoldsUntilTheTextOrTheWidthOfABlockNotListedChanges) {
    Show(0, 50);
    Add(10);
    window_.measure(1, 56);
    window_.measure(5, 56);
    EXPECT_DOUBLE_EQ(window_.Height(), 10 * 20 - 4 + 80);

    // Block 1 is listed: its item measures it again if its height changes, so its measure stays.
    // Block 5 is not: its new text is guessed, at two lines.
    static_cast<AssistantBlockViewModel*>(blocks_.at(1))->Update({.IsCode = false, .Language = {}, .Text = "a\nb"});
    static_cast<AssistantBlockViewModel*>(blocks_.at(5))->Update({.IsCode = false, .Language = {}, .Text = "a\nb"});
    EXPECT_DOUBLE_EQ(window_.Height(), 10 * 20 - 4 + 40 + 10);

    // Twice as wide: the text of a block not listed is guessed again at the new width.
    window_.measure(7, 56);
    window_.SetWidth(200);
    EXPECT_DOUBLE_EQ(window_.Height(), 10 * 20 - 4 + 40 + 10);
}

TEST_F(AssistantBlockWindowTest, ACodeBlockAndALongLineAreGuessedTallerThanALineOfProse) {
    Show(0, 1000);
    blocks_.Append(std::make_unique<AssistantBlockViewModel>(
        AssistantBlock{.IsCode = true, .Language = "sh", .Text = "ls"}));
    blocks_.Append(std::make_unique<AssistantBlockViewModel>(
        AssistantBlock{.IsCode = false, .Language = {}, .Text = std::string(25, 'x')}));

    EXPECT_DOUBLE_EQ(TopOfRow(1), 10 + AssistantBlockWindow::CodeChrome + AssistantBlockWindow::BlockChrome + 4);
    EXPECT_DOUBLE_EQ(window_.Height(), TopOfRow(1) + 30 + AssistantBlockWindow::BlockChrome);
}

TEST_F(AssistantBlockWindowTest, BlocksTakenOutAmongTheListedOnesAreListedAnew) {
    Show(0, 1000);
    Add(5);
    static_cast<void>(blocks_.Take(*blocks_.at(4)));
    static_cast<void>(blocks_.Take(*blocks_.at(3)));

    EXPECT_EQ(Listed(), (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(window_.Height(), 3 * 20 - 4);
}

TEST_F(AssistantBlockWindowTest, AListDeletedUnderTheWindowLeavesNoRows) {
    auto blocks = std::make_unique<ObjectListModel>();
    blocks->Append(std::make_unique<AssistantBlockViewModel>(
        AssistantBlock{.IsCode = false, .Language = {}, .Text = "block"}));
    Show(0, 1000);
    window_.SetBlocks(blocks.get());
    ASSERT_EQ(window_.rowCount(), 1);

    blocks.reset();

    EXPECT_EQ(window_.rowCount(), 0);
    EXPECT_EQ(window_.Blocks(), nullptr);
    EXPECT_DOUBLE_EQ(window_.Height(), 0);
}

}  // namespace
}  // namespace wrenhold::desktop
