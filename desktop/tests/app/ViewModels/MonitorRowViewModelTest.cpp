#include "app/ViewModels/MonitorRowViewModel.h"

#include "common/ViewModels/ObjectListModel.h"
#include "app/ViewModels/RowTesting.h"
#include "engine/store/OndrelFigure.h"
#include "engine/store/StoredMonitor.h"
#include "monitor/alerts/AlertState.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

namespace wrenhold::desktop {
namespace {

using monitor::HealthState;
using ondrel::OndrelKind;
using testing::CheckOf;
using testing::MonitorIn;
using testing::Now;
using testing::ProjectNamed;
using namespace std::chrono_literals;

std::unique_ptr<MonitorRowViewModel> Row(ondrel::OndrelMonitor monitor = MonitorIn("Shop")) {
    return std::make_unique<MonitorRowViewModel>(ProjectNamed("Web"), std::move(monitor));
}

// Every propertyChanging and propertyChanged of a model, in order, as "-name" and "+name".
QStringList Announced(ViewModelBase& model, const std::function<void()>& change) {
    QStringList said;
    const auto before = QObject::connect(&model, &ViewModelBase::propertyChanging,
                                         [&said](const QString& name) { said << "-" + name; });
    const auto after = QObject::connect(&model, &ViewModelBase::propertyChanged,
                                        [&said](const QString& name) { said << "+" + name; });
    change();
    QObject::disconnect(before);
    QObject::disconnect(after);
    return said;
}

TEST(MonitorRowViewModelTest, DescribesItsMonitorBeforeAnyCheck) {
    ondrel::OndrelMonitor monitor{.Name = "Mail", .Kind = OndrelKind::Mail, .Address = "mx.example.com",
                                  .Group = "Office", .Protocol = "imap"};
    const auto row = Row(monitor);
    EXPECT_EQ(row->Key(), "ondrel:web|mail");
    EXPECT_EQ(row->Name(), "Mail");
    EXPECT_EQ(row->Kind(), "mail");
    EXPECT_EQ(row->KindLine(), "mail in Office");
    EXPECT_EQ(row->Where(), "IMAP on mx.example.com");
    EXPECT_EQ(row->Line(), "Not checked yet");
    EXPECT_TRUE(row->When().isNull());
    EXPECT_TRUE(row->Ondrel().isNull());
    EXPECT_EQ(row->StateText(), "not checked yet");
    EXPECT_FALSE(row->IsOk() || row->IsWarning() || row->IsCritical() || row->IsFailed());
    EXPECT_EQ(Row()->KindLine(), "URL");
}

TEST(MonitorRowViewModelTest, AStateChangeIsAnnouncedForEveryStateMemberInOrder) {
    const auto row = Row();
    QSignalSpy changed(row.get(), &StateItemViewModel::stateChanged);
    const QStringList members{"state", "isOk", "isWarning", "isCritical", "isFailed", "stateText"};
    QStringList expected;
    for (const QString& member : members) expected << "-" + member;
    for (const QString& member : members) expected << "+" + member;

    EXPECT_EQ(Announced(*row, [&row] { row->SetState(HealthState::Warning); }), expected);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(row->IsWarning());
    EXPECT_EQ(row->StateText(), "warning");

    EXPECT_TRUE(Announced(*row, [&row] { row->SetState(HealthState::Warning); }).isEmpty());
    EXPECT_EQ(changed.count(), 1);
}

TEST(MonitorRowViewModelTest, EachStateColoursOneFlagAndNotAvailableNone) {
    const auto row = Row();
    const struct {
        std::optional<HealthState> state;
        bool ok, warning, critical, failed;
    } cases[] = {
        {HealthState::Ok, true, false, false, false},         {HealthState::Warning, false, true, false, false},
        {HealthState::Critical, false, false, true, false},   {HealthState::Failed, false, false, false, true},
        {HealthState::NotAvailable, false, false, false, false}, {std::nullopt, false, false, false, false},
    };
    for (const auto& c : cases) {
        row->SetState(c.state);
        EXPECT_EQ(row->IsOk(), c.ok);
        EXPECT_EQ(row->IsWarning(), c.warning);
        EXPECT_EQ(row->IsCritical(), c.critical);
        EXPECT_EQ(row->IsFailed(), c.failed);
    }
}

TEST(MonitorRowViewModelTest, ShowsACheckMadeHere) {
    const auto row = Row();
    QSignalSpy line(row.get(), &MonitorRowViewModel::lineChanged);
    row->Show(CheckOf(HealthState::Ok, true, 5min, 250), Now);

    EXPECT_TRUE(row->IsOk());
    EXPECT_EQ(row->Line(), "Answered 200 OK.");
    EXPECT_EQ(row->When(), "Checked 5 minutes ago");
    EXPECT_EQ(row->Ondrel(), "1 of 1 check up here");
    ASSERT_TRUE(row->Check());
    EXPECT_EQ(row->Check()->CheckedUtc, Now - 5min);
    ASSERT_EQ(row->Responses().size(), 1U);
    EXPECT_EQ(row->Responses().front(), (TimedValue{Now - 5min, 250}));
    EXPECT_EQ(line.count(), 1);
}

TEST(MonitorRowViewModelTest, KeepsTheLast120ResponseTimes) {
    const auto row = Row();
    for (int i = 0; i < 121; ++i) {
        row->Show(CheckOf(HealthState::Ok, true, std::chrono::minutes(121 - i), i), Now);
    }
    row->Show(CheckOf(HealthState::Failed, false, 0min), Now);  // no response time, nothing added

    ASSERT_EQ(row->Responses().size(), MonitorRowViewModel::MaxResponses);
    EXPECT_EQ(row->Responses().front(), (TimedValue{Now - 120min, 1}));
    EXPECT_EQ(row->Responses().back(), (TimedValue{Now - 1min, 120}));
}

TEST(MonitorRowViewModelTest, CountsChecksThatDidNotFailAndTheirUps) {
    const auto row = Row();
    row->Show(CheckOf(HealthState::Ok, true, 3min), Now);
    EXPECT_EQ(row->Ondrel(), "1 of 1 check up here");
    row->Show(CheckOf(HealthState::Failed, false, 2min), Now);
    EXPECT_EQ(row->Ondrel(), "1 of 1 check up here");
    row->Show(CheckOf(HealthState::Critical, false, 1min), Now);
    EXPECT_EQ(row->Ondrel(), "1 of 2 checks up here");
    EXPECT_TRUE(row->IsCritical());
}

TEST(MonitorRowViewModelTest, OnlyFailedChecksLeaveTheAvailabilityUnset) {
    const auto row = Row();
    row->Show(CheckOf(HealthState::Failed, false, 1min), Now);
    EXPECT_TRUE(row->Ondrel().isNull());
    EXPECT_TRUE(row->IsFailed());
}

TEST(MonitorRowViewModelTest, TheStoresFigureOutlastsChecksMadeHere) {
    const struct {
        ondrel::OndrelFigure figure;
        const char* words;
    } cases[] = {
        {{.Checks = 200, .Up = 199, .Down = 1}, "99.5% up over 30 days"},
        {{}, "No checks in 30 days"},
    };
    for (const auto& c : cases) {
        const auto row = Row();
        row->Show(CheckOf(HealthState::Ok, true, 3min), Now);
        row->ShowOndrel(c.figure);
        EXPECT_EQ(row->Ondrel(), c.words);
        row->Show(CheckOf(HealthState::Critical, false, 1min), Now);
        EXPECT_EQ(row->Ondrel(), c.words);
    }
}

ondrel::StoredMonitor Stored(std::optional<std::chrono::system_clock::duration> checkedAgo,
                             std::optional<HealthState> state = HealthState::Critical,
                             std::optional<std::string> summary = std::nullopt) {
    ondrel::StoredMonitor stored{.MonitorKey = "ondrel:web|shop"};
    if (checkedAgo) stored.LastCheckedUtc = Now - *checkedAgo;
    stored.LastState = state;
    stored.LastSummary = std::move(summary);
    return stored;
}

TEST(MonitorRowViewModelTest, ShowsWhatTheCollectorSawInTheBestWordsItHas) {
    monitor::alerts::AlertState alert{.ServerName = "Shop", .Message = "Shop has been down for 10 minutes."};
    monitor::alerts::AlertState silent{.ServerName = "Shop"};
    const struct {
        const char* name;
        ondrel::StoredMonitor stored;
        const monitor::alerts::AlertState* alert;
        const char* line;
    } cases[] = {
        {"the alert's message", Stored(3min, HealthState::Critical, "No answer."), &alert,
         "Shop has been down for 10 minutes."},
        {"an alert without a message", Stored(3min, HealthState::Critical, "No answer."), &silent, "No answer."},
        {"the stored summary", Stored(3min, HealthState::Critical, "No answer."), nullptr, "No answer."},
        {"the state word", Stored(3min, HealthState::Critical), nullptr, "Down, as the collector saw it"},
        {"no state", Stored(3min, std::nullopt), nullptr, "Not checked yet, as the collector saw it"},
    };
    for (const auto& c : cases) {
        const auto row = Row();
        row->ShowStored(c.stored, c.alert, Now);
        EXPECT_EQ(row->Line(), c.line) << c.name;
        EXPECT_EQ(row->State(), c.stored.LastState) << c.name;
        EXPECT_EQ(row->When(), "Seen by the collector 3 minutes ago") << c.name;
    }
}

TEST(MonitorRowViewModelTest, ANewerCheckMadeHereWinsOverTheCollector) {
    const auto row = Row();
    row->Show(CheckOf(HealthState::Ok, true, 3min), Now);
    QSignalSpy line(row.get(), &MonitorRowViewModel::lineChanged);
    QSignalSpy state(row.get(), &StateItemViewModel::stateChanged);

    row->ShowStored(Stored(3min), nullptr, Now);  // as new
    row->ShowStored(Stored(10min), nullptr, Now);  // older
    EXPECT_EQ(line.count(), 0);
    EXPECT_EQ(state.count(), 0);
    EXPECT_TRUE(row->IsOk());

    row->ShowStored(Stored(1min), nullptr, Now);
    EXPECT_TRUE(row->IsCritical());
    EXPECT_EQ(row->Line(), "Down, as the collector saw it");
}

TEST(MonitorRowViewModelTest, AHeartbeatAloneSaysWhenAndFromWhereItCalled) {
    const struct {
        ondrel::LastBeat beat;
        std::optional<HealthState> state;
        const char* line;
    } cases[] = {
        {{.AtUtc = Now - 2min, .Ok = true, .From = "10.0.0.5"}, HealthState::Ok,
         "Last called 2 minutes ago from 10.0.0.5."},
        {{.AtUtc = Now - 2min, .Ok = false}, HealthState::Critical, "Last called 2 minutes ago, reporting a failure."},
        {{.AtUtc = Now - 2min, .Ok = false, .From = "backup"}, HealthState::Critical,
         "Last called 2 minutes ago from backup, reporting a failure."},
    };
    for (const auto& c : cases) {
        const auto row = Row();
        ondrel::StoredMonitor stored = Stored(std::nullopt);
        stored.LastBeat = c.beat;
        row->ShowStored(stored, nullptr, Now);
        EXPECT_EQ(row->State(), c.state);
        EXPECT_EQ(row->Line(), c.line);
        EXPECT_EQ(row->When(), "Heard by the collector 2 minutes ago");
    }
}

TEST(MonitorRowViewModelTest, NothingStoredChangesNothing) {
    const auto row = Row();
    QSignalSpy line(row.get(), &MonitorRowViewModel::lineChanged);
    QSignalSpy when(row.get(), &MonitorRowViewModel::whenChanged);
    QSignalSpy state(row.get(), &StateItemViewModel::stateChanged);
    row->ShowStored(Stored(std::nullopt), nullptr, Now);
    EXPECT_EQ(line.count() + when.count() + state.count(), 0);
    EXPECT_EQ(row->Line(), "Not checked yet");
}

TEST(MonitorRowViewModelTest, ACheckUpdatesItsRowInPlaceInTheList) {
    ObjectListModel list;
    std::vector<std::unique_ptr<QObject>> rows;
    for (const char* name : {"Shop", "Mail", "Api"}) {
        rows.push_back(std::make_unique<MonitorRowViewModel>(ProjectNamed("Web"), MonitorIn(name)));
    }
    auto* mail = static_cast<MonitorRowViewModel*>(rows[1].get());
    list.Replace(std::move(rows));
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    mail->Show(CheckOf(HealthState::Critical, false, 1min), Now);

    ASSERT_GE(changed.count(), 1);
    for (const auto& arguments : changed) EXPECT_EQ(arguments.at(0).toModelIndex().row(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(list.data(list.index(1), ObjectListModel::ItemRole).value<QObject*>()->property("line").toString(),
              "No answer.");
}

}  // namespace
}  // namespace wrenhold::desktop
