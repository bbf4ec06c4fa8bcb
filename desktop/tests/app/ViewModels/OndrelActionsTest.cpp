#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "engine/project/OndrelProject.h"
#include "qtsupport/TaskOutcome.h"
#include "support/ListenerCertificatePem.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using Cell = sql::SqlReader::Cell;

constexpr const char* HistoryRead = "SELECT TOP (?) c.CheckId";
constexpr const char* ReportsRead = "SELECT TOP (?) r.ReportId";

const QString NoProject = QStringLiteral("No project is open. Ask the user to open or make one first.");
const QString NoPage = QStringLiteral("No monitor is on show. Use select_monitor to pick one first.");

sql::SqlReader CheckRows(int count) {
    std::vector<std::vector<Cell>> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({std::int64_t{i + 1}, std::chrono::floor<sql::SqlTicks>(Now - std::chrono::minutes(5 * (i + 1))),
                        Cell{}, std::int64_t{0}, std::int64_t{1}, 120.0, Cell{}, std::string("Up"), Cell{}, Cell{},
                        Cell{}});
    }
    return {{"CheckId", "CheckedUtc", "Location", "State", "Up", "ResponseMs", "DaysLeft", "Summary", "Error",
             "Details", "Maintenance"},
            std::move(rows)};
}

ondrel::OndrelMonitor Host(std::string name) {
    return {.Name = std::move(name),
            .Kind = ondrel::OndrelKind::Host,
            .GraceMinutes = 3,
            .TokenHash = "sha256:" + std::string(64, '0')};
}

class OndrelActionsTest : public MainViewModelFixture {
protected:
    // Lists "Shop" with the monitors and starts the model on it, with the overview on show.
    MainViewModel& Shop(const std::vector<ondrel::OndrelMonitor>& monitors, const ProjectParts& parts = {}) {
        ListProject("shop.ondrel.json", "Shop", monitors, parts);
        MainViewModel& model = Started();
        EXPECT_TRUE(model.HasProject()) << Entry(0).Error().toStdString();
        return model;
    }

    QString Run(const std::string& name, const std::string& arguments = "") {
        return Await(OndrelActions::RunAsync(Model(), {.Id = "call-1", .Name = name, .Arguments = arguments}));
    }

    // Selects the monitor through the action, as the model would, and waits for its page to be idle.
    MonitorViewModel& Show(const std::string& name) {
        const QString picked = Run("select_monitor", R"({"name":")" + name + R"("})");
        EXPECT_TRUE(picked.startsWith(QStringLiteral("Picked "))) << picked.toStdString();
        MonitorViewModel* page = Model().Current();
        if (page == nullptr) throw std::logic_error("No page is on show.");
        WaitFor([page] { return !page->IsBusy(); }, "the page's first read");
        return *page;
    }

    [[nodiscard]] MonitorRowViewModel& RowNamed(const QString& name) {
        for (int i = 0; i < Model().Monitors()->count(); ++i) {
            if (Row(i).Name() == name) return Row(i);
        }
        throw std::logic_error("No row has that name.");
    }

    // The number of lines of the text.
    static int LineCount(const QString& text) { return static_cast<int>(text.count(u'\n')) + 1; }
};

TEST_F(OndrelActionsTest, TheMainModelMakesOneChatOverTheHubsAssistant) {
    MainViewModel& model = Started();
    AssistantViewModel* chat = model.Assistant();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->Service(), hub_.Assistant());
    EXPECT_EQ(model.property("assistant").value<AssistantViewModel*>(), chat);
    EXPECT_FALSE(chat->CopyAction()) << "the main window's chat has no copy action of its own";
}

TEST_F(OndrelActionsTest, TheNineActionsAreOfferedInOrderAndChangeNothing) {
    const std::vector<assistant::AssistantAction>& actions = OndrelActions::Actions();
    std::vector<std::string> names;
    for (const assistant::AssistantAction& action : actions) {
        names.push_back(action.Name);
        EXPECT_FALSE(action.Changes) << action.Name;
        const boost::json::value schema = core::ParseJson(action.Parameters, core::JsonReadOptions{});
        ASSERT_TRUE(schema.is_object()) << action.Name;
        EXPECT_EQ(schema.at("type").as_string(), "object") << action.Name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"list_monitors", "select_monitor", "read_monitor", "check_monitor",
                                               "read_history", "heartbeat_address", "host_install", "read_host",
                                               "read_alerts"}));
    EXPECT_EQ(actions[1].Parameters,
              R"({"type":"object","properties":{"name":{"type":"string","description":"The monitor's name in the )"
              R"(project."}},"required":["name"]})");
    EXPECT_EQ(actions[4].Parameters,
              R"({"type":"object","properties":{"count":{"type":"integer","description":"How many checks, up to )"
              R"(30."}}})");
    EXPECT_EQ(actions[0].Parameters, R"({"type":"object","properties":{}})");
}

TEST_F(OndrelActionsTest, TheRecordRunsCallsOnTheModelItWasMadeWith) {
    MainViewModel& model = Shop({UrlMonitor("Web")});
    const AssistantActions actions = OndrelActions::Create(model);
    EXPECT_EQ(actions.Offered, OndrelActions::Actions());
    core::CancelSource cancelled;
    cancelled.Cancel();
    // The token is not used: a cancelled one still runs the call.
    const QString answer = Await(actions.Run({.Id = "1", .Name = "select_monitor", .Arguments = R"({"name":"web"})"},
                                             cancelled.Token()));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Picked Web: "))) << answer.toStdString();
    EXPECT_EQ(model.SelectedMonitor(), &Row(0));
}

TEST_F(OndrelActionsTest, WithoutAProjectEveryCallSaysSo) {
    Started();
    for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"list_monitors", ""},
             {"read_monitor", "{}"},
             {"check_monitor", "{}"},
             {"select_monitor", R"({"name":"Web"})"},
             {"no_such_action", ""},
             {"read_history", "{"},
         }) {
        EXPECT_EQ(Run(name, arguments), NoProject) << name;
    }
}

TEST_F(OndrelActionsTest, AProjectWhoseFileDidNotReadIsNoOpenProject) {
    projects_.Add((folder_.Path() / "missing.ondrel.json").string());
    Started();
    ASSERT_NE(Model().SelectedProject(), nullptr);
    EXPECT_EQ(Run("list_monitors"), NoProject);
}

// Arguments that are blank or valid JSON but no object count as an empty object.
TEST_F(OndrelActionsTest, ArgumentsThatAreNoObjectActAsAnEmptyOne) {
    Shop({UrlMonitor("Web")});
    const QString noName =
        QStringLiteral("No monitor called  is in the project. Use list_monitors to see them.");
    for (const std::string arguments : {"", "   ", "\n\t", "[]", "null", "\"Web\"", "5", "{}", R"({"name":5})",
                                        R"({"Name":"Web"})", R"({"name":"   "})"}) {
        EXPECT_EQ(Run("select_monitor", arguments), noName) << arguments;
    }
    EXPECT_EQ(Model().SelectedMonitor(), nullptr);
}

TEST_F(OndrelActionsTest, ArgumentsThatAreNotStrictJsonFailTheCall) {
    Shop({UrlMonitor("Web")});
    for (const std::string arguments : {"{", R"({"name":"Web",})", R"({"name":"Web"} // pick)", R"({name:"Web"})",
                                        R"({"name":"Web"} {})"}) {
        EXPECT_THROW(Run("select_monitor", arguments), core::JsonReadError) << arguments;
    }
    EXPECT_EQ(Model().SelectedMonitor(), nullptr);
}

TEST_F(OndrelActionsTest, SelectingPicksTheFirstMonitorOfTheNameInTheListsOrderInAnyCase) {
    // The list shows the grouped Web first, though the file has it last.
    MainViewModel& model = Shop({UrlMonitor("Api"), UrlMonitor("Www"), UrlMonitor("Web", "Front")});
    ASSERT_EQ(Row(0).Name(), QStringLiteral("Web"));

    const QString answer = Run("select_monitor", R"({"name":"  WEB \t"})");

    ASSERT_EQ(model.SelectedMonitor(), &Row(0));
    ASSERT_NE(model.Current(), nullptr);
    EXPECT_EQ(model.Current()->Name(), QStringLiteral("Web"));
    EXPECT_EQ(answer, QStringLiteral("Picked Web: URL https://shop.example.test/, not checked yet, ") +
                          OndrelActions::WithoutFullStops(Row(0).Line()) + QStringLiteral("."));
    EXPECT_EQ(Run("select_monitor", R"({"name":"Shop"})"),
              QStringLiteral("No monitor called Shop is in the project. Use list_monitors to see them."));
    EXPECT_EQ(model.SelectedMonitor(), &Row(0));
}

TEST_F(OndrelActionsTest, PageActionsNeedAPageOnShow) {
    Shop({UrlMonitor("Web")});
    for (const std::string name : {"read_monitor", "check_monitor", "read_history", "read_host", "Read_Monitor",
                                   "List_Monitors", "no_such_action"}) {
        EXPECT_EQ(Run(name), NoPage) << name;
    }
    EXPECT_TRUE(probe_.Started().empty());
}

TEST_F(OndrelActionsTest, ANameThatDiffersInCaseIsNoAction) {
    Shop({UrlMonitor("Web")});
    Show("Web");
    EXPECT_EQ(Run("Read_Monitor"), QStringLiteral("There is no action called Read_Monitor."));
    EXPECT_EQ(Run("list_monitors "), QStringLiteral("There is no action called list_monitors ."));
}

TEST_F(OndrelActionsTest, ListingGivesARowLinePerMonitorAndSaysWhenThereIsNone) {
    Shop({UrlMonitor("Web", "Front"), UrlMonitor("Api")});
    EXPECT_EQ(Run("list_monitors"),
              OndrelActions::MonitorRowLine(Row(0)) + u'\n' + OndrelActions::MonitorRowLine(Row(1)));
}

TEST_F(OndrelActionsTest, ALongListIsCutWithItsNote) {
    std::vector<ondrel::OndrelMonitor> monitors;
    for (int i = 0; i < 60; ++i) {
        ondrel::OndrelMonitor monitor = UrlMonitor("Web" + std::to_string(i));
        monitor.Address = "https://shop.example.test/" + std::string(300, 'a');
        monitors.push_back(std::move(monitor));
    }
    MainViewModel& model = Shop(monitors);
    QStringList lines;
    for (int i = 0; i < model.Monitors()->count(); ++i) lines.append(OndrelActions::MonitorRowLine(Row(i)));
    const QString whole = lines.join(u'\n');
    ASSERT_GT(whole.size(), 20000);

    const QString answer = Run("list_monitors");

    EXPECT_EQ(answer.size(), 16415);
    EXPECT_EQ(answer, whole.left(16384) + QStringLiteral("\n(cut here, as it was too long)"));
}

// The argument readers over one arguments object: the name read, and what each gives.
TEST(OndrelActionsArguments, TextAndNumberReadOnlyWhatTheyAreGiven) {
    const boost::json::value arguments = core::ParseJson(
        R"({"name":"  Web ","blank":"  ","empty":"","number":5,"text":" -12 ","fraction":2.5,"whole":7.0,
            "exponent":1e2,"largest":2147483647,"over":2147483648,"smallest":"-2147483648","under":-2147483649,
            "plus":"+7","signs":"+-7","word":"7x","spaced":"7 7","yes":true,"none":null,"list":[1],
            "huge":18446744073709551615})",
        core::JsonReadOptions{});
    const std::vector<std::pair<std::string, std::optional<std::string>>> texts{
        {"name", "Web"}, {"blank", std::nullopt}, {"empty", std::nullopt}, {"number", std::nullopt},
        {"Name", std::nullopt}, {"missing", std::nullopt}, {"none", std::nullopt}, {"list", std::nullopt}};
    for (const auto& [name, expected] : texts) EXPECT_EQ(OndrelActions::Text(arguments, name), expected) << name;

    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> numbers{
        {"number", 5},           {"text", -12},           {"fraction", std::nullopt}, {"whole", std::nullopt},
        {"exponent", std::nullopt}, {"largest", 2147483647}, {"over", std::nullopt},  {"smallest", -2147483647 - 1},
        {"under", std::nullopt}, {"plus", 7},             {"signs", std::nullopt},    {"word", std::nullopt},
        {"spaced", std::nullopt}, {"yes", std::nullopt},  {"none", std::nullopt},     {"list", std::nullopt},
        {"huge", std::nullopt},  {"empty", std::nullopt}, {"blank", std::nullopt},    {"missing", std::nullopt}};
    for (const auto& [name, expected] : numbers) EXPECT_EQ(OndrelActions::Number(arguments, name), expected) << name;

    // Arguments that are no object hold no argument.
    const boost::json::value list = core::ParseJson(R"(["name", 5])", core::JsonReadOptions{});
    EXPECT_EQ(OndrelActions::Text(list, "name"), std::nullopt);
    EXPECT_EQ(OndrelActions::Number(list, "name"), std::nullopt);
}

// A table of texts around the limit; lengths count UTF-16 units, and no character is split.
TEST(OndrelActionsCut, CutsOnlyPastTheLimitAndNeverSplitsACharacter) {
    const QString note = QStringLiteral("\n(cut here, as it was too long)");
    const QString exact(16384, u'a');
    EXPECT_EQ(OndrelActions::Cut(exact), exact);
    EXPECT_EQ(OndrelActions::Cut(QString()), QString());
    EXPECT_EQ(OndrelActions::Cut(exact + u'b'), exact + note);
    // A character beyond the basic plane that would straddle the limit goes whole.
    const QString straddling = QString(16383, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    EXPECT_EQ(OndrelActions::Cut(straddling), QString(16383, u'a') + note);
    const QString fitting = QString(16382, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    EXPECT_EQ(OndrelActions::Cut(fitting), QString(16382, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + note);
}

TEST_F(OndrelActionsTest, ReadingTheMonitorGivesItsLineAndItsDetails) {
    Shop({UrlMonitor("Web")});
    MonitorViewModel& page = Show("Web");
    EXPECT_EQ(Run("read_monitor"), OndrelActions::MonitorLine(page) + u'\n' + OndrelActions::MonitorText(page));
}

TEST_F(OndrelActionsTest, AlertsAreAnsweredFromTheOpenAlerts) {
    Shop({UrlMonitor("Web")});
    EXPECT_EQ(Run("read_alerts"), QStringLiteral("No alert is open."));
}

TEST_F(OndrelActionsTest, CheckingRunsThePagesCheckNowAndAnswersWithWhatItFound) {
    Shop({UrlMonitor("Web")});
    MonitorViewModel& page = Show("Web");
    probe_.Open();

    const QString answer = Run("check_monitor");

    EXPECT_EQ(probe_.Started(), std::vector<std::string>{"Web"});
    ASSERT_NE(page.Latest(), nullptr);
    EXPECT_EQ(answer, OndrelActions::CheckLine(*page.Latest()));
    EXPECT_TRUE(answer.endsWith(QStringLiteral(", Answered 200 OK."))) << answer.toStdString();
    // The check shows on the row too, as the page's own button does.
    EXPECT_EQ(Row(0).Line(), QStringLiteral("Answered 200 OK."));
}

TEST_F(OndrelActionsTest, CheckingABusyPageStartsNothing) {
    Shop({UrlMonitor("Web")});
    MonitorViewModel& page = Show("Web");
    page.CheckNowCommand()->execute();  // held by the probe
    WaitFor([this] { return probe_.Running() == 1; }, "the page's own check");

    EXPECT_EQ(Run("check_monitor"), QStringLiteral("Not checked: Web is busy. Wait for it first."));

    probe_.Open();
    WaitFor([&page] { return !page.IsBusy(); }, "the page's own check to end");
    EXPECT_EQ(probe_.Started().size(), 1U);
}

TEST_F(OndrelActionsTest, ACheckThatFailsIsNotAnsweredWithAnOlderCheck) {
    Shop({UrlMonitor("Web")});
    MonitorViewModel& page = Show("Web");
    probe_.Open();
    ASSERT_TRUE(Run("check_monitor").endsWith(QStringLiteral("Answered 200 OK.")));
    probe_.Break("Web");

    const QString answer = Run("check_monitor");

    EXPECT_EQ(answer, QStringLiteral("Not checked: ") + page.Error()) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("The probe of Web broke."))) << answer.toStdString();
}

// A page action whose page goes (its project is opened again, which forgets its pages) while the
// page's command runs: the command never ends, and the action answers for it at once.
struct PageGoneCase {
    const char* Action;
    const char* Doing;
};

class OndrelActionsPageGoneTest : public OndrelActionsTest, public ::testing::WithParamInterface<PageGoneCase> {};

TEST_P(OndrelActionsPageGoneTest, AnActionWhosePageGoesWhileItsCommandRunsIsAnsweredForAtOnce) {
    const std::string path = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")},
                                         {.Store = StoreOf(monitor::MonitorSignIn::Windows)});
    MainViewModel& model = Started();
    Show("Web");
    const std::string action = GetParam().Action;
    if (action == "read_history") sql_->HoldNext(HistoryRead);
    const auto answer =
        wrenhold::testing::Start(OndrelActions::RunAsync(model, {.Id = "call-1", .Name = action, .Arguments = ""}));
    if (action == "read_history") {
        WaitFor([this] { return sql_->Holding(); }, "the page's history read");
    } else {
        WaitFor([this] { return probe_.Running() == 1; }, "the page's check");
    }

    Await(model.AddProjectAsync(QString::fromStdString(path)));
    const bool answered = wrenhold::testing::ProcessEventsUntil([&answer] { return answer->Done; });
    // The forgotten page's read or check may end now; nothing of it reaches the answer.
    if (action == "read_history") sql_->Release();
    probe_.Open();
    ASSERT_TRUE(answered) << "the action still waits for the page that went";

    EXPECT_EQ(wrenhold::testing::Finish(answer),
              QStringLiteral("The page of Web closed while ") + QString::fromLatin1(GetParam().Doing) +
                  QStringLiteral(", so nothing came back. Use select_monitor to show it again."));
    Settle();
}

INSTANTIATE_TEST_SUITE_P(Actions, OndrelActionsPageGoneTest,
                         ::testing::Values(PageGoneCase{"check_monitor", "it was checked"},
                                           PageGoneCase{"read_history", "its history was read"}),
                         [](const ::testing::TestParamInfo<PageGoneCase>& param) { return std::string(param.param.Action); });

// How many checks read_history gives of the 40 the store holds, by the count argument.
struct CountCase {
    const char* Arguments;
    int Lines;
};

// Test names and failures show the case by what it reads.
void PrintTo(const CountCase& c, std::ostream* out) { *out << '\'' << c.Arguments << '\''; }

class OndrelActionsCountTest : public OndrelActionsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(OndrelActionsCountTest, ReadingTheHistoryGivesTheCountAskedForUpToThirty) {
    Shop({UrlMonitor("Web")}, {.Store = StoreOf(monitor::MonitorSignIn::Windows)});
    sql_->Answer(HistoryRead, CheckRows(40));
    MonitorViewModel& page = Show("Web");
    ASSERT_EQ(page.Checks()->count(), 40);
    const std::size_t before = sql_->Statements().size();

    const QString answer = Run("read_history", GetParam().Arguments);

    EXPECT_EQ(LineCount(answer), GetParam().Lines) << answer.toStdString();
    EXPECT_TRUE(answer.startsWith(OndrelActions::CheckLine(*static_cast<const CheckRowViewModel*>(page.Checks()->at(0)))));
    EXPECT_GT(sql_->Statements().size(), before) << "the span was not read again";
}

INSTANTIATE_TEST_SUITE_P(Counts, OndrelActionsCountTest,
                         ::testing::Values(CountCase{"", 30}, CountCase{"{}", 30}, CountCase{R"({"count":7})", 7},
                                           CountCase{R"({"count":"7"})", 7}, CountCase{R"({"count":" +7 "})", 7},
                                           CountCase{R"({"count":0})", 1}, CountCase{R"({"count":-3})", 1},
                                           CountCase{R"({"count":"-3"})", 1}, CountCase{R"({"count":31})", 30},
                                           CountCase{R"({"count":1000})", 30}, CountCase{R"({"count":2.5})", 30},
                                           CountCase{R"({"count":7.0})", 30}, CountCase{R"({"count":"7x"})", 30},
                                           CountCase{R"({"count":2147483648})", 30},
                                           CountCase{R"({"count":true})", 30}, CountCase{R"({"Count":7})", 30}));

TEST_F(OndrelActionsTest, WithoutAStoreTheHistoryIsTheChecksRunHere) {
    Shop({UrlMonitor("Web")});
    Show("Web");
    EXPECT_EQ(Run("read_history"),
              QStringLiteral("Web has not been checked here yet, and the project has no history store to keep checks."));
    probe_.Open();
    const QString check = Run("check_monitor");

    EXPECT_EQ(Run("read_history"),
              QStringLiteral("The project has no history store, so these are the checks run here.\n") + check);
}

TEST_F(OndrelActionsTest, AnEmptyHistoryStoreSaysSo) {
    Shop({UrlMonitor("Web")}, {.Store = StoreOf(monitor::MonitorSignIn::Windows)});
    Show("Web");
    EXPECT_EQ(Run("read_history"), QStringLiteral("Web has no checks in the history store over the hours chosen."));
}

TEST_F(OndrelActionsTest, ReadingAHostNeedsAHostAndAStore) {
    Shop({UrlMonitor("Web"), Host("Box")});
    Show("Web");
    EXPECT_EQ(Run("read_host"), QStringLiteral("Web is a URL monitor, not a host, so it has no reports. Use "
                                               "read_monitor or read_history."));
    Show("Box");
    EXPECT_EQ(Run("read_host"), QStringLiteral("Box's reports need the history store, and the project has none. Ask "
                                               "the user to set one in the project file."));
    EXPECT_TRUE(sql_->Statements().empty());
}

TEST_F(OndrelActionsTest, AHostsReportsReadBeforeAreNotReadAgain) {
    Shop({Host("Box")}, {.Store = StoreOf(monitor::MonitorSignIn::Windows)});
    MonitorViewModel& page = Show("Box");
    // Showing the page read its history, and with it the host's reports.
    ASSERT_TRUE(page.HasReports());
    ASSERT_EQ(Statements(ReportsRead), 1U);

    const QString answer = Run("read_host");

    EXPECT_EQ(Statements(ReportsRead), 1U);
    EXPECT_EQ(answer, OndrelActions::HostText(page));
    EXPECT_EQ(answer, QStringLiteral("Reports of Box: none over the hours chosen."));
}

// The store signs in with a SQL login whose password the program does not hold: a read would open
// the password dialog, which an action never does. The scripted windows fail the test if it opens.
TEST_F(OndrelActionsTest, AReadThatNeedsAPasswordSaysSoWithoutAskingForIt) {
    Shop({UrlMonitor("Web"), Host("Box")}, {.Store = StoreOf(monitor::MonitorSignIn::SqlLogin)});
    const QString needed = QStringLiteral(
        "Not read: the history store needs the password of the SQL login ops on sql01, and actions never ask for "
        "passwords. Ask the user to choose Refresh from the history store (Shift+F5) or the page's Read again, give "
        "it there, then try again.");
    Show("Web");
    EXPECT_EQ(Run("read_history"), needed);
    Show("Box");
    EXPECT_EQ(Run("read_host"), needed);
    Settle();

    EXPECT_TRUE(windows_.Asked.empty());
    EXPECT_TRUE(sql_->Calls().empty()) << "the store was read without its password";
}

TEST_F(OndrelActionsTest, AReadWithThePasswordGivenGoesAhead) {
    Shop({UrlMonitor("Web")}, {.Store = StoreOf(monitor::MonitorSignIn::SqlLogin)});
    passwords_.Set("sql01", "ops", "secret", false);
    sql_->Answer(HistoryRead, CheckRows(2));
    Show("Web");

    EXPECT_EQ(LineCount(Run("read_history")), 2);
    EXPECT_TRUE(windows_.Asked.empty());
}

TEST_F(OndrelActionsTest, HeartbeatAddressFindsTheHeartbeatByNameOrOnShow) {
    const std::string path = (folder_.Path() / "shop.ondrel.json").string();
    std::ofstream(path, std::ios::binary) << R"({"name": "Shop", "monitors": [
  {"name": "Web", "kind": "url", "url": "https://shop.example.test/"},
  {"name": "Backup", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "n1ghtly-backup"}
]})";
    projects_.Add(path);
    MainViewModel& model = Started();
    ASSERT_TRUE(model.HasProject()) << Entry(0).Error().toStdString();
    const ondrel::OndrelProject& project = *model.SelectedProject()->Project();
    const QString lines = OndrelActions::HeartbeatLines(project, RowNamed(QStringLiteral("Backup")).Monitor());

    EXPECT_EQ(Run("heartbeat_address"),
              QStringLiteral("No monitor is on show. Name the heartbeat, or use select_monitor first."));
    EXPECT_EQ(Run("heartbeat_address", R"({"name":"Web"})"),
              QStringLiteral("Web is a URL monitor, not a heartbeat, so it is not called at an address."));
    EXPECT_EQ(Run("heartbeat_address", R"({"name":" nope "})"),
              QStringLiteral("No monitor called nope is in the project. Use list_monitors to see them."));
    EXPECT_EQ(Run("heartbeat_address", R"({"name":"BACKUP"})"), lines);
    Show("Backup");
    EXPECT_EQ(Run("heartbeat_address"), lines);
    EXPECT_FALSE(lines.contains(QStringLiteral("n1ghtly-backup"))) << "the token shows";
}

TEST_F(OndrelActionsTest, HostInstallAnswersWithTheCertificateThePageOnShowLastRead) {
    const std::filesystem::path certificate = folder_.Path() / "listener.pem";
    std::ofstream(certificate, std::ios::binary) << wrenhold::testing::ListenerPem;
    std::ofstream(folder_.Path() / "listener.key", std::ios::binary) << "key";
    const std::string path = (folder_.Path() / "shop.ondrel.json").string();
    std::ofstream(path, std::ios::binary) << R"({"name": "Shop",
  "listener": {"port": 8450, "address": "https://box.example.test:8450", "certificate": "listener.pem", "key": "listener.key"},
  "monitors": [{"name": "Box", "kind": "host", "tokenHash": "sha256:)" + std::string(64, '0') + R"("}]})";
    projects_.Add(path);
    MainViewModel& model = Started();
    ASSERT_TRUE(model.HasProject()) << Entry(0).Error().toStdString();
    MonitorViewModel& page = Show("Box");
    WaitFor([&page] { return page.Install().has_value(); }, "the page's reading of the certificate");
    ASSERT_TRUE(page.HasFingerprint()) << page.FingerprintNote().toStdString();

    // The file goes after the page read it: the answer is what the page shows, and reads no file.
    std::filesystem::remove(certificate);
    const QString answer = Run("host_install");

    EXPECT_TRUE(answer.contains(QStringLiteral("Fingerprint, for the agent to trust: ") +
                                QString::fromStdString(std::string(wrenhold::testing::ListenerFingerprint))))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains(page.WindowsInstallLine())) << answer.toStdString();
}

TEST_F(OndrelActionsTest, HostInstallFindsTheHostByNameOrOnShow) {
    MainViewModel& model = Shop({UrlMonitor("Web"), Host("Box")});
    const ondrel::OndrelProject& project = *model.SelectedProject()->Project();
    const QString lines = OndrelActions::InstallLines(project, RowNamed(QStringLiteral("Box")).Monitor(),
                                                      MonitorViewModel::InstallOf(project.ListenerAddress(), {}));

    EXPECT_EQ(Run("host_install"), QStringLiteral("No monitor is on show. Name the host, or use select_monitor first."));
    EXPECT_EQ(Run("host_install", R"({"name":"web"})"),
              QStringLiteral("Web is a URL monitor, not a host, so it has no agent to install."));
    EXPECT_EQ(Run("host_install", R"({"name":"box"})"), lines);
    Show("Web");
    EXPECT_EQ(Run("host_install"), QStringLiteral("Web is a URL monitor, not a host, so it has no agent to install."));
}

}  // namespace
}  // namespace wrenhold::desktop::testing
