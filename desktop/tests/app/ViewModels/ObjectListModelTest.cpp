#include "common/ViewModels/ObjectListModel.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

// A row with two properties that share one signal and one with its own.
class Row : public QObject {
    Q_OBJECT
    Q_PROPERTY(int first READ First NOTIFY valuesChanged)
    Q_PROPERTY(int second READ Second NOTIFY valuesChanged)
    Q_PROPERTY(QString name READ Name NOTIFY nameChanged)
    Q_PROPERTY(int fixed READ First CONSTANT)

public:
    [[nodiscard]] int First() const { return 1; }
    [[nodiscard]] int Second() const { return 2; }
    [[nodiscard]] QString Name() const { return {}; }

signals:
    void valuesChanged();
    void nameChanged();
};

std::vector<std::unique_ptr<QObject>> Rows(int count) {
    std::vector<std::unique_ptr<QObject>> rows;
    for (int i = 0; i < count; ++i) rows.push_back(std::make_unique<Row>());
    return rows;
}

TEST(ObjectListModelTest, ARowThatChangesIsReportedInPlaceOnce) {
    ObjectListModel list;
    list.Replace(Rows(3));
    auto* middle = qobject_cast<Row*>(list.at(1));
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    emit middle->valuesChanged();
    emit middle->nameChanged();

    ASSERT_EQ(changed.count(), 2);
    for (const auto& arguments : changed) {
        EXPECT_EQ(arguments.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(arguments.at(1).toModelIndex().row(), 1);
        EXPECT_EQ(arguments.at(2).value<QList<int>>(), QList<int>{ObjectListModel::ItemRole});
    }
    EXPECT_EQ(reset.count(), 0);
}

TEST(ObjectListModelTest, ReplacingResetsAndForgetsTheOldRows) {
    ObjectListModel list;
    list.Replace(Rows(2));
    const QPointer<QObject> old = list.at(0);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy count(&list, &ObjectListModel::countChanged);

    list.Replace(Rows(3));

    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(list.indexOf(list.at(2)), 2);
}

TEST(ObjectListModelTest, AppendedRowsAreInsertedAndWatched) {
    ObjectListModel list;
    list.Replace(Rows(1));
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    auto row = std::make_unique<Row>();
    Row* added = row.get();
    list.Append(std::move(row));
    emit added->nameChanged();

    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
}

TEST(ObjectListModelTest, APrependedRowIsInsertedAtTheTopAndTheOthersMoveDown) {
    ObjectListModel list;
    list.Replace(Rows(2));
    QObject* first = list.at(0);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    auto made = std::make_unique<Row>();
    Row* top = made.get();
    list.Prepend(std::move(made));

    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0), top);
    EXPECT_EQ(list.indexOf(top), 0);
    EXPECT_EQ(list.indexOf(first), 1);
    // The rows are watched at their new places.
    emit top->nameChanged();
    emit qobject_cast<Row*>(first)->nameChanged();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 1);
}

TEST(ObjectListModelTest, TakenRowsLiveOnAndAreNoLongerWatched) {
    ObjectListModel list;
    list.Replace(Rows(2));
    QSignalSpy count(&list, &ObjectListModel::countChanged);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    std::vector<std::unique_ptr<QObject>> taken = list.TakeAll();

    ASSERT_EQ(taken.size(), 2U);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(count.count(), 1);
    emit qobject_cast<Row*>(taken[0].get())->nameChanged();
    EXPECT_EQ(changed.count(), 0);

    // Handed back, a row is watched once, not twice.
    list.Replace(std::move(taken));
    emit qobject_cast<Row*>(list.at(1))->nameChanged();
    EXPECT_EQ(changed.count(), 1);
}

TEST(ObjectListModelTest, ATakenRowIsRemovedInPlaceAndTheRowsBelowMoveUp) {
    ObjectListModel list;
    list.Replace(Rows(3));
    QObject* middle = list.at(1);
    QObject* last = list.at(2);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy count(&list, &ObjectListModel::countChanged);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    const std::unique_ptr<QObject> taken = list.Take(*middle);

    EXPECT_EQ(taken.get(), middle);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.indexOf(middle), -1);
    EXPECT_EQ(list.indexOf(last), 1);
    emit qobject_cast<Row*>(taken.get())->nameChanged();
    EXPECT_EQ(changed.count(), 0) << "the taken row is still watched";
    emit qobject_cast<Row*>(last)->nameChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);

    EXPECT_EQ(list.Take(*taken), nullptr) << "a row not in the list was taken";
    EXPECT_EQ(count.count(), 1);
}

// The processor time this thread has used. Wall time would also count the time a loaded machine
// gives other work, which can make a run of a millisecond or two look ten times longer.
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor time the list takes to report one change of each of that many rows: the best of
// three runs.
std::chrono::nanoseconds TimeToReportEveryRow(int count) {
    ObjectListModel list;
    list.Replace(Rows(count));
    int reported = 0;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, &list, [&reported] { ++reported; });
    auto best = std::chrono::nanoseconds::max();
    for (int run = 0; run < 3; ++run) {
        const auto start = ThreadTime();
        for (int i = 0; i < count; ++i) emit qobject_cast<Row*>(list.at(i))->nameChanged();
        best = std::min(best, ThreadTime() - start);
    }
    EXPECT_EQ(reported, 3 * count);
    return best;
}

TEST(ObjectListModelTest, ARowsChangeCostsAsMuchInALongListAsInAShortOne) {
    // 32 times the rows take about 32 times as long when a change costs the same whatever the
    // list's length, and about a thousand times as long when its cost grows with the length. A busy
    // machine may spoil one try (the short list's run lasts well under a millisecond); a cost that
    // grows with the length fails every try.
    std::string tries;
    bool linear = false;
    for (int attempt = 0; attempt < 3 && !linear; ++attempt) {
        const auto few = TimeToReportEveryRow(500);
        const auto many = TimeToReportEveryRow(16'000);
        linear = many < few * 128;
        tries += "\n  500 rows: " + std::to_string(few.count()) + " ns, 16,000 rows: " + std::to_string(many.count()) + " ns";
    }
    EXPECT_TRUE(linear) << "a row's change costs more in a longer list:" << tries;
}

TEST(ObjectListModelTest, TheItemRoleGivesTheRow) {
    ObjectListModel list;
    list.Replace(Rows(2));
    EXPECT_EQ(list.roleNames().value(ObjectListModel::ItemRole), "item");
    EXPECT_EQ(list.data(list.index(1), ObjectListModel::ItemRole).value<QObject*>(), list.at(1));
    EXPECT_FALSE(list.data(list.index(1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(list.data(list.index(2), ObjectListModel::ItemRole).isValid());
    EXPECT_EQ(list.indexOf(nullptr), -1);
}

}  // namespace
}  // namespace wrenhold::desktop

#include "ObjectListModelTest.moc"
