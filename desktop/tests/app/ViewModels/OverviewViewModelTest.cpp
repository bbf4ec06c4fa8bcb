#include "app/ViewModels/OverviewViewModel.h"

#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/CardGroupViewModel.h"
#include "app/ViewModels/RowTesting.h"
#include "app/FixedCulture.h"
#include "common/Commands/AsyncCommand.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace wrenhold::desktop {
namespace {

using monitor::HealthState;
using monitor::alerts::AlertState;
using testing::CheckOf;
using testing::MonitorIn;
using testing::Now;
using testing::ProjectNamed;
using namespace std::chrono_literals;

// The main window's monitor rows, in their order.
class Rows {
public:
    Rows& Add(std::string name, std::optional<std::string> group = std::nullopt) {
        owned_.push_back(
            std::make_unique<MonitorRowViewModel>(ProjectNamed("Web"), MonitorIn(std::move(name), std::move(group))));
        pointers_.push_back(owned_.back().get());
        return *this;
    }
    [[nodiscard]] MonitorRowViewModel& operator[](std::size_t i) { return *owned_[i]; }
    [[nodiscard]] std::span<MonitorRowViewModel* const> All() const { return pointers_; }

private:
    std::vector<std::unique_ptr<MonitorRowViewModel>> owned_;
    std::vector<MonitorRowViewModel*> pointers_;
};

const MonitorCardViewModel::OpenAction Ignore = [](MonitorRowViewModel*) {};

const CardGroupViewModel& GroupAt(OverviewViewModel& overview, int i) {
    return *qobject_cast<CardGroupViewModel*>(overview.Groups()->at(i));
}

// Each block as its title ("-" for none) and its monitors' names: "Web: Shop, Api".
QStringList Blocks(OverviewViewModel& overview) {
    QStringList blocks;
    for (int i = 0; i < overview.Groups()->count(); ++i) {
        const CardGroupViewModel& group = GroupAt(overview, i);
        QStringList names;
        for (const auto& card : group.CardList()) {
            const MonitorRowViewModel* row = card->Row();
            names << (row ? row->Name() : QStringLiteral("(gone)"));
        }
        blocks << (group.HasTitle() ? group.Title() : QStringLiteral("-")) + ": " + names.join(", ");
    }
    return blocks;
}

TEST(OverviewViewModelTest, GroupsByNameIgnoringCaseAndOrdersNamedGroupsFirst) {
    const testing::FixedCulture culture(QLocale(QLocale::English, QLocale::UnitedStates));
    using Monitors = std::vector<std::pair<std::string, std::optional<std::string>>>;
    const struct {
        const char* name;
        Monitors monitors;
        QStringList blocks;
    } cases[] = {
        {"no groups", {{"Shop", {}}, {"Api", {}}}, {"-: Shop, Api"}},
        {"case folded", {{"Shop", "Web"}, {"Mail", "Office"}, {"Api", "web"}}, {"Office: Mail", "Web: Shop, Api"}},
        {"first spelling titles", {{"Api", "web"}, {"Shop", "Web"}}, {"web: Api, Shop"}},
        {"others last", {{"Loose", {}}, {"Shop", "Web"}}, {"Web: Shop", "Other monitors: Loose"}},
        {"alphabetical ignoring case", {{"B", "beta"}, {"Z", {}}, {"A", "Alpha"}, {"G", "Gamma"}},
         {"Alpha: A", "beta: B", "Gamma: G", "Other monitors: Z"}},
    };
    for (const auto& c : cases) {
        Rows rows;
        for (const auto& [name, group] : c.monitors) rows.Add(name, group);
        OverviewViewModel overview;
        overview.Show(rows.All(), nullptr, Ignore);
        EXPECT_EQ(Blocks(overview), c.blocks) << c.name;
    }
}

TEST(OverviewViewModelTest, NoteSaysWhereTheCardsComeFrom) {
    const StoredLinesMap stored;
    Rows checked;
    checked.Add("Shop");
    checked[0].Show(CheckOf(HealthState::Ok, true, 2min, 100), Now);
    checked[0].Show(CheckOf(HealthState::Ok, true, 1min, 120), Now);
    Rows once;
    once.Add("Shop");
    once[0].Show(CheckOf(HealthState::Ok, true, 1min, 100), Now);
    Rows unchecked;
    unchecked.Add("Shop");

    const struct {
        const char* name;
        std::span<MonitorRowViewModel* const> rows;
        const StoredLinesMap* stored;
        const char* start;
    } cases[] = {
        {"no monitors", {}, nullptr, "The project has no monitors."},
        {"no monitors with a store", {}, &stored, "The project has no monitors."},
        {"the store read", once.All(), &stored, "Each monitor as the collector last saw it, with its response time"},
        {"lines of checks made here", checked.All(), nullptr, "Each monitor as the checks run here found it."},
        {"one check made here, as after one Check all", once.All(), nullptr,
         "Each monitor as the checks run here found it."},
        {"nothing checked here", unchecked.All(), nullptr, "Check all to see how each monitor is."},
    };
    for (const auto& c : cases) {
        OverviewViewModel overview;
        QSignalSpy note(&overview, &OverviewViewModel::noteChanged);
        overview.Show(c.rows, c.stored, Ignore);
        EXPECT_TRUE(overview.Note().startsWith(c.start)) << c.name << ": " << overview.Note().toStdString();
        overview.Show(c.rows, c.stored, Ignore);
        EXPECT_EQ(note.count(), 2) << c.name;
    }
}

TEST(OverviewViewModelTest, CardsTakeStoredLinesWhereTheStoreHasThemAndTheirOwnElsewhere) {
    Rows rows;
    rows.Add("Shop").Add("Mail").Add("Api");
    rows[1].Show(CheckOf(HealthState::Ok, true, 2min, 100), Now);
    rows[1].Show(CheckOf(HealthState::Ok, true, 1min, 300.4), Now);
    rows[2].Show(CheckOf(HealthState::Ok, true, 1min, 50), Now);
    const StoredLinesMap stored{
        {rows[0].Key(), {.Responses = {{Now - 60min, 1000}, {Now - 30min, 1250}, {Now, 500}},
                         .Ondrel = {.Checks = 4, .Up = 3, .Down = 1}}},
        // The store knows the monitor but has no response times of the last hour.
        {rows[2].Key(), {.Responses = {}, .Ondrel = {.Checks = 0}}},
    };

    OverviewViewModel overview;
    overview.Show(rows.All(), &stored, Ignore);
    const auto& cards = GroupAt(overview, 0).CardList();
    ASSERT_EQ(cards.size(), 3U);

    EXPECT_EQ(cards[0]->Points(), (QList<QPointF>{{0, 0.8}, {0.5, 1}, {1, 0.4}}));
    EXPECT_TRUE(cards[0]->HasLine());
    EXPECT_EQ(cards[0]->Response(), "500 ms");
    EXPECT_EQ(rows[0].Ondrel(), "75% up over 30 days");

    EXPECT_EQ(cards[1]->Points(), (QList<QPointF>{{0, 100 / 300.4}, {1, 1}}));
    EXPECT_EQ(cards[1]->Response(), "300 ms");
    EXPECT_EQ(rows[1].Ondrel(), "2 of 2 checks up here");

    EXPECT_TRUE(cards[2]->Points().isEmpty());
    EXPECT_FALSE(cards[2]->HasLine());
    EXPECT_EQ(cards[2]->Response(), "50 ms");
    EXPECT_EQ(rows[2].Ondrel(), "No checks in 30 days");
}

TEST(OverviewViewModelTest, ACardWithoutResponseTimesSaysSo) {
    Rows rows;
    rows.Add("Shop");
    OverviewViewModel overview;
    overview.Show(rows.All(), nullptr, Ignore);
    const auto& card = *GroupAt(overview, 0).CardList().at(0);
    EXPECT_EQ(card.Response(), "-");
    EXPECT_FALSE(card.HasLine());
    EXPECT_EQ(card.Row(), &rows[0]);
}

TEST(OverviewViewModelTest, ACardsRowFollowsItsChecksAndItsCommandOpensIt) {
    Rows rows;
    rows.Add("Shop");
    std::vector<MonitorRowViewModel*> opened;
    OverviewViewModel overview;
    overview.Show(rows.All(), nullptr, [&opened](MonitorRowViewModel* row) { opened.push_back(row); });
    MonitorCardViewModel& card = *GroupAt(overview, 0).CardList().at(0);

    rows[0].Show(CheckOf(HealthState::Critical, false, 1min), Now);
    const MonitorRowViewModel* row = card.Row();
    ASSERT_TRUE(row != nullptr);
    EXPECT_TRUE(row->IsCritical());

    AsyncCommand* open = card.OpenCommand();
    EXPECT_EQ(card.OpenCommand(), open);
    open->execute();
    EXPECT_EQ(opened, std::vector<MonitorRowViewModel*>{&rows[0]});
}

TEST(OverviewViewModelTest, ShowingTheSameRowsAgainKeepsTheCardsAndRedrawsTheirLines) {
    Rows rows;
    rows.Add("Shop", "Web").Add("Mail");
    OverviewViewModel overview;
    overview.Show(rows.All(), nullptr, Ignore);
    const QObject* block = overview.Groups()->at(0);
    MonitorCardViewModel& card = *GroupAt(overview, 0).CardList().at(0);
    QSignalSpy removed(overview.Groups(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(overview.Groups(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(&card, &MonitorCardViewModel::pointsChanged);

    rows[0].Show(CheckOf(HealthState::Ok, true, 2min, 100), Now);
    rows[0].Show(CheckOf(HealthState::Ok, true, 1min, 200), Now);
    overview.Show(rows.All(), nullptr, Ignore);

    EXPECT_EQ(overview.Groups()->at(0), block);
    EXPECT_EQ(GroupAt(overview, 0).CardList().at(0).get(), &card);
    EXPECT_EQ(removed.count() + reset.count(), 0);
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(card.Points(), (QList<QPointF>{{0, 0.5}, {1, 1}}));
    EXPECT_EQ(card.Response(), "200 ms");
}

TEST(OverviewViewModelTest, OtherRowsOrGroupsRemakeTheCards) {
    Rows rows;
    rows.Add("Shop", "Web").Add("Mail").Add("Api", "Web");
    OverviewViewModel overview;
    overview.Show(rows.All().first(2), nullptr, Ignore);
    ASSERT_EQ(Blocks(overview), (QStringList{"Web: Shop", "Other monitors: Mail"}));

    // One more row in a block.
    overview.Show(rows.All(), nullptr, Ignore);
    EXPECT_EQ(Blocks(overview), (QStringList{"Web: Shop, Api", "Other monitors: Mail"}));
    // The same rows in another order.
    std::vector<MonitorRowViewModel*> reordered{&rows[2], &rows[1], &rows[0]};
    overview.Show(reordered, nullptr, Ignore);
    EXPECT_EQ(Blocks(overview), (QStringList{"Web: Api, Shop", "Other monitors: Mail"}));
    // No group left among the rows: the blocks lose their titles.
    overview.Show(rows.All().subspan(1, 1), nullptr, Ignore);
    EXPECT_EQ(Blocks(overview), (QStringList{"-: Mail"}));
}

AlertState AlertOf(std::string name, std::chrono::system_clock::duration updatedAgo,
                   HealthState state = HealthState::Critical,
                   std::optional<std::chrono::system_clock::duration> resolvedAgo = std::nullopt) {
    AlertState alert{.ServerName = std::move(name), .Rule = monitor::alerts::AlertRule::Down, .State = state,
                     .Message = "No answer.", .FiredUtc = Now - 2h, .UpdatedUtc = Now - updatedAgo};
    if (resolvedAgo) alert.ResolvedUtc = Now - *resolvedAgo;
    return alert;
}

QStringList Titles(OverviewViewModel& overview) {
    QStringList titles;
    for (int i = 0; i < overview.LatestAlerts()->count(); ++i) {
        titles << qobject_cast<LatestAlertViewModel*>(overview.LatestAlerts()->at(i))->Title();
    }
    return titles;
}

TEST(OverviewViewModelTest, AlertsShowNewestChangeFirstKeepingTheOrderOfTies) {
    OverviewViewModel overview;
    QSignalSpy changed(&overview, &OverviewViewModel::alertsChanged);
    overview.ShowAlerts(std::vector{AlertOf("A", 30min), AlertOf("B", 5min), AlertOf("C", 30min), AlertOf("D", 1min)},
                        Now, [](const QString&) {});
    EXPECT_EQ(Titles(overview), (QStringList{"D: Down", "B: Down", "A: Down", "C: Down"}));
    EXPECT_TRUE(overview.HasAlerts());
    EXPECT_FALSE(overview.NoAlerts());
    EXPECT_EQ(changed.count(), 1);
}

TEST(OverviewViewModelTest, AnEmptyListMeansNoAlertsAndNoListMeansNotRead) {
    OverviewViewModel overview;
    EXPECT_FALSE(overview.HasAlerts());
    EXPECT_FALSE(overview.NoAlerts());

    overview.ShowAlerts(std::vector<AlertState>{}, Now, [](const QString&) {});
    EXPECT_TRUE(overview.HasAlerts());
    EXPECT_TRUE(overview.NoAlerts());

    overview.ShowAlerts(std::vector{AlertOf("A", 1min)}, Now, [](const QString&) {});
    overview.ShowAlerts(std::nullopt, Now, [](const QString&) {});
    EXPECT_FALSE(overview.HasAlerts());
    EXPECT_FALSE(overview.NoAlerts());
    EXPECT_EQ(overview.LatestAlerts()->count(), 0);
}

TEST(LatestAlertViewModelTest, AResolvedAlertIsFineWhateverItFiredWith) {
    const struct {
        AlertState alert;
        bool ok;
        bool critical;
        const char* when;
    } cases[] = {
        {AlertOf("Shop", 1min, HealthState::Critical), false, true, "Fired 2 hours ago, still open"},
        {AlertOf("Shop", 1min, HealthState::Critical, 30min), true, false,
         "Fired 2 hours ago, fine again 30 minutes ago"},
        {AlertOf("Shop", 1min, HealthState::Warning, 30s), true, false, "Fired 2 hours ago, fine again just now"},
    };
    for (const auto& c : cases) {
        const LatestAlertViewModel line(c.alert, Now, [](const QString&) {});
        EXPECT_EQ(line.IsOk(), c.ok);
        EXPECT_EQ(line.IsCritical(), c.critical);
        EXPECT_EQ(line.When(), c.when);
        EXPECT_EQ(line.Title(), "Shop: Down");
        EXPECT_EQ(line.Message(), "No answer.");
    }
}

TEST(LatestAlertViewModelTest, OpeningOpensTheMonitorItNames) {
    QStringList opened;
    LatestAlertViewModel line(AlertOf("Shop", 1min), Now, [&opened](const QString& name) { opened << name; });
    line.OpenCommand()->execute();
    EXPECT_EQ(opened, QStringList{"Shop"});
}

TEST(AlertRowViewModelTest, SaysWhenTheAlertFiredAndChanged) {
    const AlertRowViewModel row(AlertOf("Shop", 5min, HealthState::Warning), Now);
    EXPECT_EQ(row.Title(), "Shop: Down");
    EXPECT_EQ(row.Message(), "No answer.");
    EXPECT_EQ(row.When(), "Fired 2 hours ago, changed 5 minutes ago");
    EXPECT_TRUE(row.IsWarning());
}

}  // namespace
}  // namespace wrenhold::desktop
