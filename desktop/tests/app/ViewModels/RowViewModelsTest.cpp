// The rows other than the monitor rows: project entries, alert channels, checks, incidents, host
// report lines and events.
#include "app/FixedCulture.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/CheckRowViewModel.h"
#include "app/ViewModels/EventRowViewModel.h"
#include "app/ViewModels/HostRowViewModel.h"
#include "app/ViewModels/IncidentRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "app/ViewModels/RowTesting.h"
#include "engine/store/StoredCheck.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

namespace wrenhold::desktop {
namespace {

using monitor::HealthState;
using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;
using ondrel::IncidentState;
using testing::MonitorIn;
using testing::Now;
using namespace std::chrono_literals;

const QLocale English(QLocale::English, QLocale::UnitedStates);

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

ondrel::OndrelProject ProjectOf(std::string name, std::vector<ondrel::OndrelMonitor> monitors, bool store = false) {
    ondrel::OndrelProject project = testing::ProjectNamed(std::move(name));
    project.Monitors = std::move(monitors);
    if (store) project.Store = monitor::WatchedServer{};
    return project;
}

TEST(ProjectItemViewModelTest, DescribesTheFileTheProjectOrTheError) {
    ProjectItemViewModel entry(QStringLiteral("/home/ann/projects/shop.ondrel.json"));
    EXPECT_EQ(entry.Name(), "shop");
    EXPECT_EQ(entry.Description(), "shop.ondrel.json");
    EXPECT_FALSE(entry.HasError());

    const struct {
        const char* name;
        ondrel::OndrelProject project;
        const char* description;
    } cases[] = {
        {"one monitor", ProjectOf("Shop", {MonitorIn("Web")}), "1 monitor"},
        {"groups ignoring case",
         ProjectOf("Shop", {MonitorIn("Web", "A"), MonitorIn("Api", "a"), MonitorIn("Db")}), "3 monitors in 1 group"},
        {"two groups and a store",
         ProjectOf("Shop", {MonitorIn("Web", "A"), MonitorIn("Api", "B")}, true),
         "2 monitors in 2 groups, with history"},
        {"none", ProjectOf("", {}), "0 monitors"},
    };
    for (const auto& c : cases) {
        entry.SetProject(c.project);
        EXPECT_EQ(entry.Description(), c.description) << c.name;
    }
    EXPECT_EQ(entry.Name(), "shop") << "a project without a name takes the file's";
    entry.SetProject(ProjectOf("Web shop", {}));
    EXPECT_EQ(entry.Name(), "Web shop");
}

TEST(ProjectItemViewModelTest, AnErrorIsTheDescriptionEvenWithAProject) {
    ProjectItemViewModel entry(QStringLiteral("shop.ondrel.json"));
    entry.SetProject(ProjectOf("Shop", {MonitorIn("Web")}));
    QSignalSpy description(&entry, &ProjectItemViewModel::descriptionChanged);

    EXPECT_EQ(Announced(entry, [&entry] { entry.SetError(QStringLiteral("shop.ondrel.json: line 3 is not JSON.")); }),
              (QStringList{"-error", "-description", "-hasError", "+error", "+description", "+hasError"}));
    EXPECT_TRUE(entry.HasError());
    EXPECT_EQ(entry.Description(), "shop.ondrel.json: line 3 is not JSON.");
    EXPECT_EQ(description.count(), 1);

    EXPECT_TRUE(Announced(entry, [&entry] { entry.SetError(QStringLiteral("shop.ondrel.json: line 3 is not JSON.")); })
                    .isEmpty());
    entry.SetError(QString());
    EXPECT_FALSE(entry.HasError());
    EXPECT_EQ(entry.Description(), "1 monitor");
}

TEST(ProjectItemViewModelTest, ANewProjectIsAnnouncedWithItsNameAndDescription) {
    ProjectItemViewModel entry(QStringLiteral("shop.ondrel.json"));
    const ondrel::OndrelProject project = ProjectOf("Shop", {MonitorIn("Web")});
    EXPECT_EQ(Announced(entry, [&] { entry.SetProject(project); }),
              (QStringList{"-project", "-name", "-description", "+project", "+name", "+description"}));
    EXPECT_TRUE(Announced(entry, [&] { entry.SetProject(project); }).isEmpty());
}

AlertChannel Channel(AlertChannelKind kind, std::vector<std::string> to = {}, std::optional<std::string> user = {}) {
    AlertChannel channel{.Name = "Ops", .Kind = kind, .User = std::move(user)};
    if (!to.empty()) channel.To = core::SharedValue<std::vector<std::string>>(std::move(to));
    return channel;
}

TEST(ChannelRowViewModelTest, WordsTheKindAndTheSecret) {
    const struct {
        AlertChannel channel;
        bool saved;
        const char* description;
    } cases[] = {
        {Channel(AlertChannelKind::Email), false, "Email to , needs no secret"},
        {Channel(AlertChannelKind::Email, {"a@example.com", "b@example.com"}), true,
         "Email to a@example.com, b@example.com, needs no secret"},
        {Channel(AlertChannelKind::Email, {"a@example.com"}, "ops"), false, "Email to a@example.com, secret not saved"},
        {Channel(AlertChannelKind::Teams), true, "Teams, secret saved"},
        {Channel(AlertChannelKind::Slack), false, "Slack, secret not saved"},
    };
    for (const auto& c : cases) {
        ChannelRowViewModel row(c.channel);
        row.SetSecretSaved(c.saved);
        EXPECT_EQ(row.Description(), c.description);
        EXPECT_EQ(row.Name(), "Ops");
    }
}

TEST(ChannelRowViewModelTest, SavingTheSecretAnnouncesTheDescription) {
    ChannelRowViewModel row(Channel(AlertChannelKind::Teams));
    EXPECT_EQ(Announced(row, [&row] { row.SetSecretSaved(true); }),
              (QStringList{"-secretSaved", "-description", "+secretSaved", "+description"}));
    EXPECT_TRUE(Announced(row, [&row] { row.SetSecretSaved(true); }).isEmpty());
}

TEST(CheckRowViewModelTest, ACheckMadeHere) {
    const testing::FixedCulture culture(English, "UTC");
    ondrel::OndrelCheck check = testing::CheckOf(HealthState::Warning, true, 0min, 1234.6);
    check.DaysLeft = 12;
    check.Error = " ";
    check.Details = ondrel::SharedList<ondrel::CheckDetail>({{"Status", "200 OK"}, {"Server", std::nullopt}});

    const auto row = CheckRowViewModel::Of(check);
    EXPECT_TRUE(row->IsWarning());
    EXPECT_EQ(row->When(), "12/17/26 8:00 AM");
    EXPECT_EQ(row->Response(), "1,235 ms");
    EXPECT_EQ(row->Expiry(), "Expires in 12 days");
    EXPECT_EQ(row->From(), "here");
    EXPECT_FALSE(row->HasError());
    ASSERT_TRUE(row->HasDetails());
    EXPECT_EQ(row->Details(), (std::vector<DetailRowViewModel>{{"Status", "200 OK"}, {"Server", {}}}));
    EXPECT_EQ(row->DetailList().at(0).value<DetailRowViewModel>().Value, "200 OK");
}

TEST(CheckRowViewModelTest, AStoredCheckSaysWhereItWasMadeAndItsMaintenanceFirst) {
    ondrel::StoredCheck stored{.CheckedUtc = Now, .Location = "Frankfurt", .State = HealthState::Critical,
                               .Summary = "No answer.", .Error = "Timed out.",
                               .Details = {{"Status", "none"}}, .Maintenance = "Patch night"};
    const auto row = CheckRowViewModel::Of(stored);
    EXPECT_TRUE(row->IsCritical());
    EXPECT_EQ(row->From(), "Frankfurt");
    EXPECT_TRUE(row->HasError());
    EXPECT_EQ(row->Response(), "");
    EXPECT_EQ(row->Expiry(), "");
    EXPECT_EQ(row->Details(), (std::vector<DetailRowViewModel>{
                                  {"Maintenance", "Patch night, not counted against the ondrel"}, {"Status", "none"}}));

    stored.Location.reset();
    stored.Maintenance.reset();
    stored.Details = {};
    const auto plain = CheckRowViewModel::Of(stored);
    EXPECT_EQ(plain->From(), "the collector");
    EXPECT_FALSE(plain->HasDetails());
}

ondrel::OndrelIncident IncidentOf(IncidentState state, std::optional<std::chrono::system_clock::time_point> resolved) {
    return {.Title = "Checkout is slow",
            .State = state,
            .Groups = {"Web"},
            .StartedUtc = Now - 3h,
            .ResolvedUtc = resolved,
            .Updates = {{.AtUtc = Now - 1h, .State = IncidentState::Monitoring, .Note = "A fix is out.", .By = "Ann"},
                        {.AtUtc = Now - 3h, .State = IncidentState::Investigating, .Note = "Looking."}}};
}

TEST(IncidentRowViewModelTest, ColoursByStateAndWordsItsSpanAndNotes) {
    const testing::FixedCulture culture(English, "UTC");
    const struct {
        IncidentState state;
        std::optional<std::chrono::system_clock::time_point> resolved;
        HealthState colour;
        const char* word;
        const char* about;
    } cases[] = {
        {IncidentState::Investigating, {}, HealthState::Critical, "Investigating", "About the Web group, open 3 hours"},
        {IncidentState::Identified, {}, HealthState::Warning, "Identified", "About the Web group, open 3 hours"},
        {IncidentState::Monitoring, {}, HealthState::Warning, "Monitoring", "About the Web group, open 3 hours"},
        {IncidentState::Resolved, Now - 30min, HealthState::Ok, "Resolved",
         "About the Web group, resolved 12/17/26 7:30 AM"},
    };
    for (const auto& c : cases) {
        const IncidentRowViewModel row(IncidentOf(c.state, c.resolved), Now);
        EXPECT_EQ(row.State(), c.colour) << c.word;
        EXPECT_EQ(row.StateWord(), c.word);
        EXPECT_EQ(row.About(), c.about);
        EXPECT_EQ(row.Title(), "Checkout is slow");
        EXPECT_EQ(row.Notes(), (std::vector<DetailRowViewModel>{{"12/17/26 7:00 AM", "Monitoring. A fix is out. (Ann)"},
                                                                 {"12/17/26 5:00 AM", "Investigating. Looking."}}));
    }
}

TEST(EventRowViewModelTest, NamesTheSourceAndNumberAtTheLocalTime) {
    const testing::FixedCulture culture(English, "Asia/Kolkata");
    // 2026-12-17 08:00 UTC in ticks since year 1.
    const ondrel::MarkedTime at{.SinceYearOne = ondrel::MarkedTime::Ticks(639'330'912'000'000'000),
                                .Kind = ondrel::MarkedTime::Mark::Utc};
    const EventRowViewModel row({.AtUtc = at, .Source = "Service Control Manager", .Id = 7036, .Message = "Stopped."});
    EXPECT_EQ(row.When(), "12/17/26 1:30 PM");
    EXPECT_EQ(row.Source(), "Service Control Manager 7036");
    EXPECT_EQ(row.Message(), "Stopped.");
}

TEST(EventRowViewModelTest, AnEventOfYearOneShowsTheEarliestTimeTheClockHolds) {
    const testing::FixedCulture culture(English, "Etc/UTC");
    const EventRowViewModel row({.Source = "Agent", .Id = 1, .Message = "Started."});
    EXPECT_EQ(row.When(), "9/21/77 12:12 AM");
}

TEST(HostRowViewModelTest, AnnouncesEachTextOnlyWhenItChanges) {
    HostRowViewModel row;
    QSignalSpy value(&row, &HostRowViewModel::valueChanged);
    row.SetName(QStringLiteral("C:"));
    row.SetValue(QStringLiteral("12% free"));
    row.SetValue(QStringLiteral("12% free"));
    row.SetNote(QStringLiteral("Below 15%"));
    row.SetState(HealthState::Warning);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(row.property("name").toString(), "C:");
    EXPECT_EQ(row.property("note").toString(), "Below 15%");
    EXPECT_TRUE(row.IsWarning());
}

}  // namespace
}  // namespace wrenhold::desktop
