#include "app/ViewModels/CardGroupViewModel.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/SettingsViewModel.h"
#include "engine/project/OndrelException.h"
#include "monitor/MonitorException.h"
#include "monitor/MonitorProjectException.h"
#include "monitor/SqlPasswordRequiredException.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

class MainViewModelTest : public MainViewModelFixture {
protected:
    void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    [[nodiscard]] std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Model().Monitors()->count(); ++i) names.push_back(Row(i).Name().toStdString());
        return names;
    }
};

TEST_F(MainViewModelTest, TheListIsMadeWithoutReadingAFileAndTheStartReadsEachAndSelectsTheFirst) {
    const std::string shop = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    const std::string broken = ListProject("broken.ondrel.json", "Broken", {});
    WriteText(broken, "{\n  \"name\": \"x\",\n  \"atATime\": 2\n  \"monitors\": []\n}");
    const std::string limit = ListProject("limit.ondrel.json", "Limit", {});
    WriteText(limit, R"({"atATime": 0, "monitors": [{"name": "Web", "kind": "url", "url": "https://shop.example.test/"}]})");
    const std::string gone = ListProject("gone.ondrel.json", "Gone", {});
    std::filesystem::remove(gone);

    MainViewModel& model = Model();
    ASSERT_EQ(model.Projects()->count(), 4);
    EXPECT_FALSE(model.IsEmpty());
    EXPECT_FALSE(Entry(0).Project().has_value());
    EXPECT_EQ(model.SelectedProject(), nullptr);

    Await(model.StartAsync());

    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_TRUE(model.HasProject());
    EXPECT_TRUE(model.ShowsOverview());
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Web"});
    EXPECT_TRUE(Entry(0).Error().isNull());
    EXPECT_EQ(Entry(1).Error(), QStringLiteral("Line 4: not valid project JSON at $.atATime."));
    EXPECT_EQ(Entry(2).Error(), QStringLiteral("atATime must be from 1 to 64."));
    EXPECT_EQ(Entry(3).Error(), QStringLiteral("The file is not there any more."));
    EXPECT_FALSE(Entry(3).Project().has_value());
}

// A project picked while the files are still being read shows its monitors once its own file is read.
TEST_F(MainViewModelTest, AProjectPickedBeforeItsFileIsReadShowsItsMonitorsOnceItIs) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    ListProject("lab.ondrel.json", "Lab", {UrlMonitor("Bench"), UrlMonitor("Rack")});
    MainViewModel& model = Model();

    QCoro::Task<> start = model.StartAsync();
    ASSERT_FALSE(Entry(1).Project().has_value());
    model.SetSelectedProject(&Entry(1));
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
    Await(std::move(start));

    EXPECT_EQ(model.SelectedProject(), &Entry(1));
    EXPECT_TRUE(model.HasProject());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Bench", "Rack"}));
}

TEST_F(MainViewModelTest, TheStartRefreshesTheAccountAndShowsItsFailureOnIt) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    signIn_->Remember(core::signin::SignInAccount{.UserName = "jane.doe@example.com", .TenantId = "tenant-a"});
    EXPECT_EQ(Model().Account(), &account_);

    Started();
    EXPECT_EQ(account_.AccountText(), QStringLiteral("Signed in as jane.doe@example.com"));

    signIn_->FailAccountRead("The account record cannot be read.");
    Await(Model().StartAsync());

    EXPECT_EQ(account_.Error(), QStringLiteral("The account record cannot be read."));
    EXPECT_TRUE(Model().HasProject()) << "the account's failure stopped the start";
}

TEST_F(MainViewModelTest, AnEmptyListShowsNothingUntilAFileIsAdded) {
    MainViewModel& model = Started();
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_EQ(model.SelectedProject(), nullptr);
    EXPECT_TRUE(model.Overview()->Groups()->empty());
    EXPECT_FALSE(model.CheckAllCommand()->canExecute());
    EXPECT_FALSE(model.RefreshCommand()->canExecute());

    Await(model.AddProjectAsync(QString::fromStdString(WriteProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}))));

    EXPECT_FALSE(model.IsEmpty());
    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Web"});
    EXPECT_TRUE(model.CheckAllCommand()->canExecute());
    EXPECT_EQ(projects_.Projects().size(), 1U);
}

TEST_F(MainViewModelTest, AFileAddedAgainUnderAnotherFormOfItsPathIsReadAgainInItsEntry) {
    const std::string path = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    ProjectItemViewModel* entry = model.SelectedProject();
    WriteProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    QSignalSpy selections(&model, &MainViewModel::selectedProjectChanged);

    const std::filesystem::path other = folder_.Path() / "." / "shop.ondrel.json";
    Await(model.AddProjectAsync(QString::fromStdString(other.string())));

    EXPECT_EQ(model.Projects()->count(), 1);
    EXPECT_EQ(model.SelectedProject(), entry);
    EXPECT_EQ(selections.count(), 2) << "the entry is selected anew, through none";
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Api", "Web"}));
    EXPECT_EQ(projects_.Projects(), std::vector<std::string>{path});
}

TEST_F(MainViewModelTest, RowsAreGroupedFirstThenOrderedByNameIgnoringCase) {
    ListProject("shop.ondrel.json", "Shop",
                {UrlMonitor("web"), UrlMonitor("Zeta", "shop"), UrlMonitor("Api"), UrlMonitor("alpha", "Shop"),
                 UrlMonitor("Mail", "Office")});

    Started();

    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Mail", "alpha", "Zeta", "Api", "web"}));
}

TEST_F(MainViewModelTest, AReloadKeepsTheChecksOfMonitorsWhoseSettingsStayed) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    MainViewModel& model = Started();
    probe_.Open();
    model.CheckAllCommand()->execute();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");
    ondrel::OndrelMonitor api = UrlMonitor("Api");
    api.TimeoutSeconds = 5;
    WriteProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), api});

    Await(model.RefreshCoreAsync(false));

    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Api", "Web"}));
    EXPECT_EQ(Row(0).Line(), QStringLiteral("Not checked yet"));
    EXPECT_EQ(Row(1).Line(), QStringLiteral("Answered 200 OK."));
    EXPECT_TRUE(Row(1).IsOk());
}

TEST_F(MainViewModelTest, EveryCheckStaysOnItsRowAcrossProjectSwitchesAndRereads) {
    // Kinds whose settings hold lists and schedules, which a new read of the file makes anew.
    const std::string shop = (folder_.Path() / "shop.ondrel.json").string();
    WriteText(shop, R"({"name": "Shop", "monitors": [
  {"name": "Web", "kind": "url", "url": "https://shop.example.test/"},
  {"name": "Job", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "job-token-1"},
  {"name": "Mx", "kind": "blacklist", "host": "127.0.0.2", "lists": ["spamcop"]}
]}
)");
    projects_.Add(shop);
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Printer")});
    MainViewModel& model = Started();
    probe_.Open();
    model.CheckAllCommand()->execute();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Job", "Mx", "Web"}));

    const auto everyRowChecked = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(model.Monitors()->count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Row(i).Check().has_value()) << Row(i).Name().toStdString();
            EXPECT_NE(Row(i).Line(), QStringLiteral("Not checked yet")) << Row(i).Name().toStdString();
        }
    };
    model.SetSelectedProject(&Entry(1));
    model.SetSelectedProject(&Entry(0));
    everyRowChecked("after another project was shown");

    Await(model.RefreshCoreAsync(false));
    everyRowChecked("after the file was read again");
}

TEST_F(MainViewModelTest, CheckAllUpdatesTheOverviewsCardsInPlaceAndAReloadRemakesThem) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web", "Front"), UrlMonitor("Api")});
    MainViewModel& model = Started();
    ObjectListModel* groups = model.Overview()->Groups();
    ASSERT_EQ(groups->count(), 2);
    auto* block = qobject_cast<CardGroupViewModel*>(groups->at(0));
    const MonitorCardViewModel& card = *block->CardList().at(0);
    ASSERT_EQ(card.Row(), &Row(0));
    QSignalSpy reset(groups, &QAbstractItemModel::modelReset);
    QSignalSpy removed(groups, &QAbstractItemModel::rowsRemoved);

    probe_.Open();
    model.CheckAllCommand()->execute();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");

    EXPECT_EQ(reset.count() + removed.count(), 0) << "Check all remade the overview";
    ASSERT_EQ(groups->at(0), block);
    EXPECT_EQ(block->CardList().at(0).get(), &card);
    EXPECT_EQ(card.Response(), QStringLiteral("120 ms"));
    EXPECT_TRUE(Row(0).IsOk());

    WriteProject("shop.ondrel.json", "Shop", {UrlMonitor("Web", "Front"), UrlMonitor("Mail")});
    Await(model.RefreshCoreAsync(false));

    EXPECT_EQ(reset.count(), 1) << "the overview kept the cards of monitors that are gone";
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Web", "Mail"}));
    EXPECT_EQ(qobject_cast<CardGroupViewModel*>(groups->at(1))->CardList().at(0)->Row(), &Row(1));
}

TEST_F(MainViewModelTest, AFileThatNoLongerReadsLeavesItsEntryWithoutAProject) {
    const std::string path = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    ASSERT_TRUE(model.CheckAllCommand()->canExecute());
    QSignalSpy hasProject(&model, &MainViewModel::hasProjectChanged);
    std::filesystem::remove(path);

    Await(model.RefreshCoreAsync(false));

    EXPECT_EQ(Entry(0).Error(), QStringLiteral("The file is not there any more."));
    EXPECT_FALSE(model.HasProject());
    EXPECT_EQ(hasProject.count(), 1);
    EXPECT_FALSE(model.CheckAllCommand()->canExecute());
    EXPECT_TRUE(model.Monitors()->empty());
    EXPECT_TRUE(model.Overview()->Groups()->empty());
}

TEST_F(MainViewModelTest, APageIsMadeOnceAndKeptWhileOtherProjectsAreShown) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Printer")});
    MainViewModel& model = Started();
    QSignalSpy currents(&model, &MainViewModel::currentChanged);

    model.SetSelectedMonitor(&Row(1));
    MonitorViewModel* page = model.Current();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Name(), QStringLiteral("Web"));
    EXPECT_FALSE(model.ShowsOverview());
    model.SetSelectedMonitor(&Row(1));
    EXPECT_EQ(currents.count(), 1) << "selecting the selected row again did something";

    model.SetSelectedProject(&Entry(1));
    EXPECT_EQ(model.Current(), nullptr);
    EXPECT_EQ(model.SelectedMonitor(), nullptr);
    model.SetSelectedProject(&Entry(0));
    model.OpenByName(QStringLiteral("WEB"));

    EXPECT_EQ(model.SelectedMonitor(), &Row(1));
    EXPECT_EQ(model.Current(), page);
}

// Checks Web of the first project on its page with Check now and gives the page.
MonitorViewModel* CheckedOnItsPage(MainViewModel& model, MonitorRowViewModel& web, GatedProbe& probe) {
    model.SetSelectedMonitor(&web);
    MonitorViewModel* page = model.Current();
    if (page == nullptr) return nullptr;
    probe.Open();
    AsyncCommand* checkNow = page->CheckNowCommand();
    checkNow->execute();
    if (!wrenhold::testing::ProcessEventsUntil([&] { return !checkNow->isRunning(); })) return nullptr;
    return page;
}

TEST_F(MainViewModelTest, RowsMadeAgainTakeTheCheckTheirKeptPagesShow) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Printer")});
    MainViewModel& model = Started();
    MonitorViewModel* page = CheckedOnItsPage(model, Row(1), probe_);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->CheckHere().has_value());

    model.SetSelectedProject(&Entry(1));
    model.SetSelectedProject(&Entry(0));

    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Api", "Web"}));
    EXPECT_EQ(Row(1).Line(), QStringLiteral("Answered 200 OK."));
    EXPECT_TRUE(Row(1).IsOk());
    EXPECT_EQ(Row(1).Check(), page->CheckHere());
    EXPECT_EQ(Row(0).Line(), QStringLiteral("Not checked yet")) << "a row without a page took a check";

    // A page whose monitor has changed its settings since keeps its check to itself, as a row does.
    ondrel::OndrelMonitor web = UrlMonitor("Web");
    web.TimeoutSeconds = 9;
    WriteProject("shop.ondrel.json", "Shop", {web, UrlMonitor("Api")});
    model.SetSelectedProject(&Entry(1));
    Await(model.LoadAsync(Entry(0)));
    model.SetSelectedProject(&Entry(0));
    EXPECT_EQ(Row(1).Line(), QStringLiteral("Not checked yet"));
}

TEST_F(MainViewModelTest, ACheckNeverMovesToTheSameMonitorOfAnotherProject) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    ListProject("office.ondrel.json", "Office", {UrlMonitor("Web"), UrlMonitor("Printer")});
    MainViewModel& model = Started();
    ASSERT_NE(CheckedOnItsPage(model, Row(1), probe_), nullptr);

    model.SetSelectedProject(&Entry(1));

    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Printer", "Web"}));
    EXPECT_EQ(Row(1).Line(), QStringLiteral("Not checked yet"));
    EXPECT_FALSE(Row(1).Check().has_value());
}

TEST_F(MainViewModelTest, AReloadKeepsTheSelectedMonitorsPageAndHandsItTheNewMonitor) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web"), UrlMonitor("Api")});
    MainViewModel& model = Started();
    model.SetSelectedMonitor(&Row(1));
    MonitorViewModel* page = model.Current();
    ondrel::OndrelMonitor web = UrlMonitor("Web");
    web.TimeoutSeconds = 7;
    WriteProject("shop.ondrel.json", "Shop", {web});

    Await(model.RefreshCoreAsync(false));

    EXPECT_EQ(model.SelectedMonitor(), &Row(0));
    EXPECT_EQ(model.Current(), page);
    EXPECT_EQ(page->Monitor().TimeoutSeconds, 7);
}

TEST_F(MainViewModelTest, AFileAddedAgainGetsNewPages) {
    const std::string path = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    model.SetSelectedMonitor(&Row(0));
    const QPointer<MonitorViewModel> page = model.Current();

    Await(model.AddProjectAsync(QString::fromStdString(path)));

    EXPECT_TRUE(page.isNull()) << "the page of the earlier copy was kept";
    EXPECT_EQ(model.Current(), nullptr);
    model.SetSelectedMonitor(&Row(0));
    EXPECT_NE(model.Current(), nullptr);
}

TEST_F(MainViewModelTest, ShowOverviewLetsTheSelectedMonitorGo) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    EXPECT_FALSE(model.ShowOverviewCommand()->canExecute());
    model.SetSelectedMonitor(&Row(0));
    ASSERT_TRUE(model.ShowOverviewCommand()->canExecute());

    model.ShowOverviewCommand()->execute();

    EXPECT_EQ(model.SelectedMonitor(), nullptr);
    EXPECT_EQ(model.Current(), nullptr);
    EXPECT_TRUE(model.ShowsOverview());
    EXPECT_FALSE(model.ShowOverviewCommand()->canExecute());
}

TEST_F(MainViewModelTest, ChannelsShowWhetherTheirSecretsAreSavedOnceTheKeyringAnswers) {
    monitor::alerts::AlertSettings alerts;
    alerts.Channels = std::vector<monitor::alerts::AlertChannel>{
        {.Name = "Ops", .Kind = monitor::alerts::AlertChannelKind::Teams},
        {.Name = "Chat", .Kind = monitor::alerts::AlertChannelKind::Slack},
        {.Name = "Mail",
         .SmtpServer = "smtp.example.test",
         .From = "monitor@example.test",
         .To = core::SharedValue<std::vector<std::string>>{"ops@example.test"}},
    };
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}, {.Alerts = alerts});
    alertSecrets_.Set(alerts.Channels[0], "https://hooks.example.test/ops");
    static_cast<void>(secrets_->TakeReaders());
    wrenhold::testing::MemorySecretStore::ReadHold held(*secrets_);

    MainViewModel& model = Started();
    ASSERT_EQ(model.Channels()->count(), 3);
    const auto marks = [&model] {
        std::vector<bool> saved;
        for (int i = 0; i < 3; ++i) {
            saved.push_back(qobject_cast<ChannelRowViewModel*>(model.Channels()->at(i))->SecretSaved());
        }
        return saved;
    };
    // Until the keyring answers, a channel that needs a secret does not claim to have it.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));

    held.Release();
    WaitFor([&] { return marks() == std::vector<bool>{true, false, true}; }, "the secret marks");
    ExpectStoreReadsOffThisThread(*secrets_);
}

TEST_F(MainViewModelTest, TheBusyWrapperWordsEachFailureOnTheErrorLine) {
    struct Case {
        const char* Name;
        std::function<void()> Fail;
        QString Error;
    };
    const std::vector<Case> cases{
        {"project file", [] { throw monitor::MonitorProjectException("shop.ondrel.json", "a name is missing.", 3, 4); },
         QStringLiteral("shop.ondrel.json: a name is missing.")},
        {"project model", [] { throw ondrel::OndrelException("The history store in Shop has not been made yet."); },
         QStringLiteral("The history store in Shop has not been made yet.")},
        {"monitoring core", [] { throw monitor::MonitorException("The channel Ops needs its secret."); },
         QStringLiteral("The channel Ops needs its secret.")},
        {"missing password", [] { throw monitor::SqlPasswordRequiredException("sql01", "ops", false); },
         QStringLiteral("The password for ops on sql01 is needed.")},
        {"anything else", [] { throw std::runtime_error("The disk is full."); }, QStringLiteral("The disk is full.")},
    };
    MainViewModel& model = Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::function<void()> fail = c.Fail;
        bool busyInside = false;
        Await(model.ChangeAsync(QStringLiteral("Working"), [&model, &busyInside, fail]() -> QCoro::Task<> {
            busyInside = model.IsBusy() && model.Doing() == QStringLiteral("Working");
            fail();
            co_return;
        }));

        EXPECT_TRUE(busyInside);
        EXPECT_EQ(model.Error(), c.Error);
        EXPECT_FALSE(model.IsBusy());
        EXPECT_TRUE(model.Doing().isNull());
    }
}

TEST_F(MainViewModelTest, TheSettingsWindowsModelEditsTheProgramsSettingsWithoutTheRulesFile) {
    const std::unique_ptr<SettingsViewModel> settings = Model().CreateSettings();

    EXPECT_FALSE(settings->ShowRulesFile());
    settings->SetTenantId(QStringLiteral("tenant-b"));
    settings->Save();

    EXPECT_EQ(settings_.Current().TenantId, "tenant-b");
}

TEST_F(MainViewModelTest, TheAssistantDockIsShownAndHiddenByItsCommand) {
    MainViewModel& model = Model();
    QSignalSpy changes(&model, &MainViewModel::showAssistantChanged);

    model.ToggleAssistantCommand()->execute();
    EXPECT_TRUE(model.ShowAssistant());
    model.ToggleAssistantCommand()->execute();

    EXPECT_FALSE(model.ShowAssistant());
    EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace wrenhold::desktop::testing
