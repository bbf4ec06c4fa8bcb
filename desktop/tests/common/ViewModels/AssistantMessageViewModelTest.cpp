#include "common/ViewModels/AssistantMessageViewModel.h"

#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/AssistantBlockViewModel.h"
#include "common/ViewModels/AssistantBlocks.h"
#include "common/ViewModels/AssistantImageViewModel.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/TaskOutcome.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;
using assistant::AssistantCall;
using wrenhold::testing::Finish;
using wrenhold::testing::ProcessEventsUntil;
using wrenhold::testing::Start;

std::string Std(const QString& text) { return text.toStdString(); }

AssistantBlockViewModel* BlockAt(const AssistantMessageViewModel& entry, int row) {
    return static_cast<AssistantBlockViewModel*>(entry.Blocks()->at(row));
}

TEST(AssistantMessageViewModelTest, KindsAndWhatTheyShow) {
    std::vector<std::unique_ptr<AssistantImageViewModel>> images;
    images.push_back(std::make_unique<AssistantImageViewModel>(assistant::AssistantImage{"image/png", "QUJD"}, "ABC"));
    const AssistantMessageViewModel user(true, "Is web up?", std::move(images));
    EXPECT_TRUE(user.IsUser());
    EXPECT_FALSE(user.IsAnswer());
    EXPECT_FALSE(user.IsAction());
    EXPECT_EQ(Std(user.Who()), "You");
    EXPECT_TRUE(user.HasImages());
    EXPECT_FALSE(user.CanCopy());
    EXPECT_EQ(Std(user.Arguments()), "");
    EXPECT_FALSE(user.CanCopyScript());

    const AssistantMessageViewModel answer(false, "");
    EXPECT_TRUE(answer.IsAnswer());
    EXPECT_EQ(Std(answer.Who()), "Assistant");
    EXPECT_FALSE(answer.HasImages());
    EXPECT_FALSE(answer.CanCopy());

    AssistantMessageViewModel action(AssistantCall{"c1", "read_monitor", R"({"monitor": "web", "limit": 30})"}, "");
    EXPECT_TRUE(action.IsAction());
    EXPECT_FALSE(action.IsAnswer());
    EXPECT_EQ(Std(action.Who()), "Action: read_monitor");
    EXPECT_EQ(Std(action.Arguments()), "monitor: web\nlimit: 30");
    EXPECT_FALSE(action.CanCopyScript());
    EXPECT_FALSE(action.CanCopy());
    action.SetResult("web is Ok");
    EXPECT_TRUE(action.CanCopy());

    const AssistantMessageViewModel script(AssistantCall{"c2", "run", R"({"sql": "SELECT 1;\nSELECT 2;"})"}, "");
    EXPECT_TRUE(script.CanCopyScript());
    EXPECT_EQ(Std(script.Script()), "SELECT 1;\nSELECT 2;");
}

TEST(AssistantMessageViewModelTest, SettingTheTextBuildsTheBlocksBeforeTextIsAnnounced) {
    AssistantMessageViewModel answer(false, "");
    std::vector<int> blocksSeen;
    QObject::connect(&answer, &AssistantMessageViewModel::textChanged, [&] { blocksSeen.push_back(answer.Blocks()->count()); });
    QSignalSpy canCopy(&answer, &AssistantMessageViewModel::canCopyChanged);
    answer.SetText("Counts the rows.\n```sql\nSELECT 1;\n```");
    EXPECT_EQ(blocksSeen, std::vector<int>{2});
    EXPECT_EQ(canCopy.count(), 1);
    EXPECT_TRUE(answer.CanCopy());
    answer.SetText("Counts the rows.\n```sql\nSELECT 1;\n```");
    EXPECT_EQ(blocksSeen.size(), 1u) << "an unchanged text is not announced";
}

TEST(AssistantMessageViewModelTest, GrowingTextKeepsTheBlocksShownAndAnnouncesOnlyWhatChanged) {
    AssistantMessageViewModel answer(false, "Here:");
    AssistantBlockViewModel* prose = BlockAt(answer, 0);
    QSignalSpy proseText(prose, &AssistantBlockViewModel::textChanged);
    QSignalSpy proseKind(prose, &AssistantBlockViewModel::isCodeChanged);

    answer.SetText("Here:\n```sql\nSELECT");
    ASSERT_EQ(answer.Blocks()->count(), 2);
    AssistantBlockViewModel* code = BlockAt(answer, 1);
    EXPECT_EQ(BlockAt(answer, 0), prose);
    EXPECT_EQ(proseText.count(), 0);
    EXPECT_EQ(proseKind.count(), 0);
    EXPECT_TRUE(code->IsCode());
    EXPECT_EQ(Std(code->Language()), "sql");

    QSignalSpy codeText(code, &AssistantBlockViewModel::textChanged);
    answer.SetText("Here:\n```sql\nSELECT 1;\n```\nDone.");
    ASSERT_EQ(answer.Blocks()->count(), 3);
    EXPECT_EQ(BlockAt(answer, 1), code);
    EXPECT_EQ(Std(code->Text()), "SELECT 1;");
    EXPECT_EQ(codeText.count(), 1);

    // The final text may be shorter: the blocks beyond it go, the first ones stay.
    answer.SetText("Only prose now.");
    ASSERT_EQ(answer.Blocks()->count(), 1);
    EXPECT_EQ(BlockAt(answer, 0), prose);
    EXPECT_EQ(Std(prose->Text()), "Only prose now.");
}

// The panel places the end of an answer each time blocks are added: a piece that brings many blocks
// adds them in one step, so that it is placed once.
TEST(AssistantMessageViewModelTest, APieceThatBringsSeveralBlocksAddsThemAtOnce) {
    AssistantMessageViewModel answer(false, "Intro");
    QSignalSpy inserted(answer.Blocks(), &QAbstractItemModel::rowsInserted);

    answer.AppendText("\n```sh\nls\n```\nmiddle\n```sql\nSELECT 1;\n```\nend");

    ASSERT_EQ(answer.Blocks()->count(), 5);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 1);
    EXPECT_EQ(inserted.front().at(2).toInt(), 4);
    EXPECT_EQ(Std(BlockAt(answer, 4)->Text()), "end");
}

TEST(AssistantMessageViewModelTest, AnAnswerThatStreamsInTouchesOnlyTheBlockItGrows) {
    // Prose long enough to be cut at its blank lines, and code, in pieces of 100 characters.
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += std::string(400, static_cast<char>('a' + i % 26)) + ".\n\n";
        if (i % 10 == 9) text += "```sh\nls\n```\n";
    }
    AssistantMessageViewModel answer(false, "");
    QSignalSpy hasText(&answer, &AssistantMessageViewModel::hasTextChanged);
    // Every notice of every block, and the number of blocks when it came.
    std::vector<std::pair<AssistantBlockViewModel*, int>> notices;
    QObject::connect(answer.Blocks(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            AssistantBlockViewModel* block = BlockAt(answer, row);
            QObject::connect(block, &AssistantBlockViewModel::textChanged,
                             [&, block] { notices.emplace_back(block, answer.Blocks()->count()); });
        }
    });
    for (std::size_t at = 0; at < text.size(); at += 100) answer.AppendText(QString::fromStdString(text.substr(at, 100)));

    EXPECT_EQ(Std(answer.Text()), text);
    EXPECT_EQ(hasText.count(), 1);
    EXPECT_TRUE(answer.HasText());
    const std::vector<AssistantBlock> expected = AssistantBlocks::Split(text);
    ASSERT_GE(expected.size(), 8u);
    ASSERT_EQ(answer.Blocks()->count(), static_cast<int>(expected.size()));
    for (int row = 0; row < answer.Blocks()->count(); ++row) {
        EXPECT_EQ(Std(BlockAt(answer, row)->Text()), expected[static_cast<std::size_t>(row)].Text) << row;
    }
    // A block hears about its text only while it is one of the last two (a fence line may still
    // turn into the start of the next block), never once the answer has moved on past it.
    for (const auto& [block, count] : notices) {
        int row = 0;
        while (BlockAt(answer, row) != block) ++row;
        EXPECT_GE(row, count - 2);
    }
}

TEST(AssistantMessageViewModelTest, TheFirstDecisionCountsAndTheWaiterResumesAfterDecideHasReturned) {
    AssistantMessageViewModel action(AssistantCall{"c1", "restart", "{}"}, "");
    auto decision = Start(action.DecisionAsync({}));
    ProcessEventsUntil([] { return false; }, 20ms);
    EXPECT_TRUE(action.IsPending());

    action.Decide(false, "  not now  ");
    EXPECT_FALSE(decision->Done) << "the waiter resumes on its own turn of the Qt thread";
    action.Run();
    const AssistantDecision made = Finish(decision);
    EXPECT_FALSE(made.Run);
    EXPECT_EQ(Std(made.Words), "not now");
    EXPECT_FALSE(action.IsPending());
}

TEST(AssistantMessageViewModelTest, TheCommandsDecideADecisionMadeBeforeTheWaitCounts) {
    AssistantMessageViewModel run(AssistantCall{"c1", "restart", "{}"}, "");
    run.RunCommand()->execute();
    EXPECT_EQ(Finish(Start(run.DecisionAsync({}))), (AssistantDecision{.Run = true, .Words = ""}));

    AssistantMessageViewModel skip(AssistantCall{"c2", "restart", "{}"}, "");
    skip.SkipCommand()->execute();
    EXPECT_EQ(Finish(Start(skip.DecisionAsync({}))), (AssistantDecision{.Run = false, .Words = ""}));
}

TEST(AssistantMessageViewModelTest, CancellingTheWaitEndsItAndClearsPending) {
    AssistantMessageViewModel action(AssistantCall{"c1", "restart", "{}"}, "");
    core::CancelSource stop;
    auto decision = Start(action.DecisionAsync(stop.Token()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return action.IsPending(); }));
    stop.Cancel();
    EXPECT_THROW(Finish(decision), core::OperationCanceledException);
    EXPECT_FALSE(action.IsPending());
}

}  // namespace
}  // namespace wrenhold::desktop
