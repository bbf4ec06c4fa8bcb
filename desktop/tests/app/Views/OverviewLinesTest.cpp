#include "app/Views/OverviewLines.h"

#include "app/ViewModels/CardGroupViewModel.h"
#include "app/ViewModels/OverviewViewModel.h"
#include "app/ViewModels/RowTesting.h"
#include "app/FixedCulture.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

using monitor::HealthState;
using testing::CheckOf;
using testing::MonitorIn;
using testing::Now;
using testing::ProjectNamed;
using namespace std::chrono_literals;

const MonitorCardViewModel::OpenAction Ignore = [](MonitorRowViewModel*) {};

// The main window's monitor rows, "name" or "name/group", shown on an overview.
class Shown {
public:
    explicit Shown(const std::vector<std::string>& monitors) {
        for (const std::string& monitor : monitors) {
            const auto slash = monitor.find('/');
            std::optional<std::string> group;
            if (slash != std::string::npos) group = monitor.substr(slash + 1);
            rows_.push_back(
                std::make_unique<MonitorRowViewModel>(ProjectNamed("Web"), MonitorIn(monitor.substr(0, slash), group)));
            pointers_.push_back(rows_.back().get());
        }
        overview_.Show(pointers_, nullptr, Ignore);
    }

    [[nodiscard]] OverviewViewModel& Overview() noexcept { return overview_; }
    [[nodiscard]] MonitorRowViewModel& Row(std::size_t i) { return *rows_.at(i); }
    // Shows the same rows again, as the main window does after every check.
    void ShowAgain() { overview_.Show(pointers_, nullptr, Ignore); }
    // Shows only the rows at these positions, as after a change of the project's monitors.
    void ShowOnly(const std::vector<std::size_t>& positions) {
        std::vector<MonitorRowViewModel*> rows;
        for (const std::size_t position : positions) rows.push_back(pointers_.at(position));
        overview_.Show(rows, nullptr, Ignore);
    }

private:
    std::vector<std::unique_ptr<MonitorRowViewModel>> rows_;
    std::vector<MonitorRowViewModel*> pointers_;
    OverviewViewModel overview_;
};

// Each line as the title over it (when it begins a titled group), its cards' monitors, and "." when
// it ends its group: "Web: Shop Api", "Mail .".
QStringList Lines(const OverviewLines& lines) {
    QStringList shown;
    for (int i = 0; i < lines.rowCount(); ++i) {
        const QModelIndex at = lines.index(i);
        QString line;
        const auto* group = at.data(OverviewLines::GroupRole).value<CardGroupViewModel*>();
        if (at.data(OverviewLines::FirstRole).toBool() && group->HasTitle()) line += group->Title() + ":";
        QStringList names;
        for (QObject* card : at.data(OverviewLines::CardsRole).value<QList<QObject*>>()) {
            const MonitorRowViewModel* row = qobject_cast<MonitorCardViewModel*>(card)->Row();
            names << (row ? row->Name() : QStringLiteral("(gone)"));
        }
        if (!line.isEmpty()) line += " ";
        line += names.join(" ");
        if (at.data(OverviewLines::LastRole).toBool()) line += " .";
        shown << line;
    }
    return shown;
}

struct CutCase {
    const char* Name;
    std::vector<std::string> Monitors;
    int CardsPerLine;
    QStringList Lines;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.Name; }

class OverviewLinesCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(OverviewLinesCutTest, GroupsAreCutIntoLinesInTheirOrderEachBeginningANewLine) {
    const testing::FixedCulture culture(QLocale(QLocale::English, QLocale::UnitedStates));
    const CutCase& c = GetParam();
    Shown shown(c.Monitors);
    OverviewLines lines;
    lines.SetCardsPerLine(c.CardsPerLine);
    lines.SetGroups(shown.Overview().Groups());

    EXPECT_EQ(Lines(lines), c.Lines);
    EXPECT_EQ(lines.count(), c.Lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, OverviewLinesCutTest,
    ::testing::Values(
        CutCase{"NoMonitors", {}, 3, {}},
        CutCase{"NoGroupsOneUntitledBlock", {"A", "B", "C", "D"}, 3, {"A B C", "D ."}},
        CutCase{"AFullLastLine", {"A", "B", "C", "D"}, 2, {"A B", "C D ."}},
        CutCase{"OneCardPerLine", {"A", "B"}, 1, {"A", "B ."}},
        CutCase{"NoneCountsAsOne", {"A", "B"}, 0, {"A", "B ."}},
        CutCase{"MoreRoomThanCards", {"A", "B"}, 5, {"A B ."}},
        CutCase{"GroupsInOrderThenTheOthers",
                {"Shop/Web", "Mail/Office", "Api/web", "Loose", "Cart/Web", "Fax/Office"},
                2,
                {"Office: Mail Fax .", "Web: Shop Api", "Cart .", "Other monitors: Loose ."}}));

TEST(OverviewLinesTest, ANewNumberOfCardsPerLineReflowsTheLinesWithoutAReset) {
    Shown shown({"A", "B", "C", "D", "E"});
    OverviewLines lines;
    lines.SetCardsPerLine(2);
    lines.SetGroups(shown.Overview().Groups());
    QSignalSpy reset(&lines, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&lines, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&lines, &QAbstractItemModel::dataChanged);
    QSignalSpy counted(&lines, &OverviewLines::countChanged);

    lines.SetCardsPerLine(1);
    EXPECT_EQ(Lines(lines), (QStringList{"A", "B", "C", "D", "E ."}));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 4);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);

    lines.SetCardsPerLine(4);
    EXPECT_EQ(Lines(lines), (QStringList{"A B C D", "E ."}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 4);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 1);

    lines.SetCardsPerLine(3);
    EXPECT_EQ(Lines(lines), (QStringList{"A B C", "D E ."}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(counted.count(), 2);
    EXPECT_EQ(reset.count(), 0);
}

TEST(OverviewLinesTest, ChecksAndRedrawsOfTheSameRowsLeaveTheLinesAsTheyAre) {
    Shown shown({"A/Web", "B/Web", "C"});
    OverviewLines lines;
    lines.SetCardsPerLine(2);
    lines.SetGroups(shown.Overview().Groups());
    const QStringList before = Lines(lines);
    QSignalSpy reset(&lines, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&lines, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&lines, &QAbstractItemModel::rowsRemoved);

    shown.Row(1).Show(CheckOf(HealthState::Critical, false, 1min, 90), Now);
    shown.ShowAgain();

    EXPECT_EQ(reset.count() + changed.count() + inserted.count() + removed.count(), 0);
    EXPECT_EQ(Lines(lines), before);
    const auto cards = lines.index(0).data(OverviewLines::CardsRole).value<QList<QObject*>>();
    EXPECT_EQ(qobject_cast<MonitorCardViewModel*>(cards.at(1))->Response(), "90 ms");
}

TEST(OverviewLinesTest, OtherMonitorsRemakeTheLines) {
    const testing::FixedCulture culture(QLocale(QLocale::English, QLocale::UnitedStates));
    Shown shown({"A/Web", "B", "C/Web"});
    OverviewLines lines;
    lines.SetCardsPerLine(2);
    lines.SetGroups(shown.Overview().Groups());
    ASSERT_EQ(Lines(lines), (QStringList{"Web: A C .", "Other monitors: B ."}));
    QSignalSpy reset(&lines, &QAbstractItemModel::modelReset);

    shown.ShowOnly({1, 2});

    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(Lines(lines), (QStringList{"Web: C .", "Other monitors: B ."}));
}

TEST(OverviewLinesTest, WithoutItsGroupsTheListIsEmpty) {
    auto shown = std::make_unique<Shown>(std::vector<std::string>{"A", "B", "C"});
    OverviewLines lines;
    lines.SetGroups(shown->Overview().Groups());
    ASSERT_EQ(lines.count(), 3);
    QSignalSpy counted(&lines, &OverviewLines::countChanged);

    shown.reset();

    EXPECT_EQ(lines.count(), 0) << "the lines outlived their groups";
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(lines.Groups(), nullptr);
}

}  // namespace
}  // namespace wrenhold::desktop
