#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "app/Views/OndrelWords.h"
#include "assistant/AssistantPrompt.h"
#include "core/text/Text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::assistant {

// Contexts read field by field in the tests' failure reports.
static void PrintTo(const AssistantContext& context, std::ostream* out) {
    const auto field = [out](const char* name, const std::optional<std::string>& value) {
        *out << "\n  " << name << ": " << (value ? "\"" + *value + "\"" : std::string("none"));
    };
    field("Tool", context.Tool);
    field("Platform", context.Platform);
    field("Dialect", context.Dialect);
    field("SignedInAs", context.SignedInAs);
    field("Server", context.Server);
    field("Database", context.Database);
    field("Target", context.Target);
    field("Selection", context.Selection);
    field("Objects", context.Objects);
    field("Differences", context.Differences);
    field("Statistics", context.Statistics);
    field("Rules", context.Rules);
    field("Output", context.Output);
}

}  // namespace wrenhold::assistant

namespace wrenhold::desktop::testing {
namespace {

using Cell = sql::SqlReader::Cell;
using assistant::AssistantContext;

constexpr const char* User = "jane.doe@example.com";

// The store's reads of the stored monitors and of the alerts, told apart by a fragment of each.
constexpr const char* MonitorsRead = "DECLARE @project";
constexpr const char* OpenAlertsRead = "ORDER BY FiredUtc;";
constexpr const char* RecentAlertsRead = "FiredUtc >= ?";

AssistantContext Expected(std::optional<std::string> target = std::nullopt,
                          std::optional<std::string> selection = std::nullopt,
                          std::optional<std::string> objects = std::nullopt,
                          std::optional<std::string> rules = std::nullopt,
                          std::optional<std::string> output = std::nullopt) {
    AssistantContext context;
    context.Tool = "Wrenhold Ondrel";
    context.SignedInAs = User;
    context.Target = std::move(target);
    context.Selection = std::move(selection);
    context.Objects = std::move(objects);
    context.Rules = std::move(rules);
    context.Output = std::move(output);
    return context;
}

// One open alert of Shop's monitor Web, fired half an hour before now and changed 20 minutes ago.
sql::SqlReader WebAlert() {
    const auto time = [](std::chrono::minutes age) { return Cell(std::chrono::floor<sql::SqlTicks>(Now - age)); };
    const std::vector<Cell> alert{Cell(std::string("0f8fad5b-d9cb-469f-a165-708677289501")),
                                  Cell(ondrel::OndrelProject::KeyOf("Shop", "Web")),
                                  Cell(std::string("shop.example.test")),
                                  Cell(std::string("")),
                                  Cell(std::string("Web")),
                                  Cell(std::int64_t{18}),
                                  Cell(static_cast<std::int64_t>(monitor::HealthState::Critical)),
                                  Cell(static_cast<std::int64_t>(monitor::HealthState::Critical)),
                                  Cell(std::string("Web stopped answering.")),
                                  time(30min),
                                  time(20min),
                                  time(30min),
                                  Cell()};
    return {{"AlertKey", "ServerKey", "Server", "Database", "Name", "Rule", "State", "WorstState", "Message",
             "FiredUtc", "UpdatedUtc", "LastSentUtc", "ResolvedUtc"},
            {alert}};
}

class AssistantContextTest : public MainViewModelFixture {
protected:
    AssistantContextTest() { signIn_->Remember(core::signin::SignInAccount{.UserName = User, .TenantId = "tenant-a"}); }
};

TEST_F(AssistantContextTest, WithoutAProjectOnlyTheToolAndTheUserAreSaid) {
    struct Case {
        const char* Name;
        bool Listed;
    };
    for (const Case& c : {Case{"an empty list", false}, Case{"a file that does not read", true}}) {
        SCOPED_TRACE(c.Name);
        model_.reset();
        if (c.Listed) ListProject("broken.ondrel.json", "Broken", {UrlMonitor("Web")}, {.AtATime = 0});

        MainViewModel& model = Started();

        EXPECT_FALSE(model.HasProject());
        EXPECT_EQ(model.AssistantContext(), Expected());
    }
}

TEST_F(AssistantContextTest, TheOverviewGivesTheProjectAndNoPage) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web", "Front"), UrlMonitor("Api")});
    MainViewModel& model = Started();
    ASSERT_TRUE(model.ShowsOverview());

    EXPECT_EQ(model.AssistantContext(),
              Expected("the project Shop, with no history store: Web (URL https://shop.example.test/, Front): not "
                       "checked yet, Not checked yet; Api (URL https://shop.example.test/): not checked yet, Not "
                       "checked yet",
                       "the overview of Shop"));
}

TEST_F(AssistantContextTest, APageOnShowGivesItsLineDetailsAndChecks) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    model.SetSelectedMonitor(&Row(0));
    MonitorViewModel* page = model.Current();
    ASSERT_NE(page, nullptr);
    const std::string target =
        "the project Shop, with no history store: Web (URL https://shop.example.test/): not checked yet, Not checked "
        "yet";
    const std::string selection =
        "the monitor Web: URL https://shop.example.test/; checked every minute, 30 seconds timeout, slow past 2,000 "
        "ms; not checked yet";

    // A page without checks has no output.
    const AssistantContext before = model.AssistantContext();
    EXPECT_EQ(before, Expected(target, selection, OndrelActions::MonitorText(*page).toStdString()));
    ASSERT_TRUE(before.Objects.has_value());
    EXPECT_TRUE(before.Objects->starts_with("Details of Web:\n  Kind: URL\n")) << *before.Objects;

    page->ShowCheck(ondrel::OndrelCheck{.Monitor = UrlMonitor("Web"),
                                        .CheckedUtc = Now - 1min,
                                        .State = monitor::HealthState::Critical,
                                        .Up = false,
                                        .Summary = "No answer."});
    const AssistantContext after = model.AssistantContext();

    EXPECT_EQ(after.Selection, std::string("the monitor Web: URL https://shop.example.test/; checked every minute, "
                                           "30 seconds timeout, slow past 2,000 ms; down"));
    EXPECT_EQ(after.Objects, OndrelActions::MonitorText(*page).toStdString());
    EXPECT_EQ(after.Output,
              "Checks of Web, the newest first:\n" + OndrelWords::Local(Now - 1min) + " from here: down, No answer.");
}

TEST_F(AssistantContextTest, TheOpenAlertsAreTheRules) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}, {.Store = StoreOf(monitor::MonitorSignIn::Windows)});
    sql_->Answer(MonitorsRead,
                 sql::SqlReader({"MonitorId", "MonitorKey", "Project", "Name", "Kind", "Address", "Group",
                                 "FirstSeenUtc", "LastCheckedUtc", "LastState", "LastSummary", "LastBeatUtc",
                                 "LastBeatOk", "LastBeatFrom", "LastBeatMessage"},
                                {}));
    sql_->Answer(OpenAlertsRead, WebAlert());
    sql_->Answer(RecentAlertsRead, WebAlert());
    MainViewModel& model = Started();
    WaitFor([&] { return model.Alerts()->count() > 0 || !model.Error().isNull(); }, "the store's read");
    ASSERT_TRUE(model.Error().isNull()) << model.Error().toStdString();

    const AssistantContext context = model.AssistantContext();

    EXPECT_EQ(context.Target, std::string("the project Shop, with its history in Shop on sql01: Web (URL "
                                          "https://shop.example.test/): not checked yet, Not checked yet, no checks "
                                          "in 30 days"));
    EXPECT_EQ(context.Rules, std::string("Open alerts:\nWeb: Down: down, Web stopped answering. (fired 30 minutes "
                                         "ago, changed 20 minutes ago)"));
}

TEST_F(AssistantContextTest, AProjectOfManyMonitorsNamesTheFirstAndCountsTheRestSoThePageOnShowStillFits) {
    std::vector<ondrel::OndrelMonitor> monitors;
    for (int i = 1; i <= 600; ++i) monitors.push_back(UrlMonitor(fmt::format("Web {:03}", i)));
    ListProject("shop.ondrel.json", "Shop", monitors);
    MainViewModel& model = Started();
    model.SetSelectedMonitor(&Row(599));
    MonitorViewModel* page = model.Current();
    ASSERT_NE(page, nullptr);
    page->ShowCheck(ondrel::OndrelCheck{.Monitor = monitors.back(),
                                        .CheckedUtc = Now - 1min,
                                        .State = monitor::HealthState::Critical,
                                        .Up = false,
                                        .Summary = "No answer."});

    const AssistantContext context = model.AssistantContext();

    ASSERT_TRUE(context.Target.has_value());
    const std::string& target = *context.Target;
    EXPECT_LE(text::Utf16Length(target), OndrelActions::MostTargetLength);
    const std::string first = OndrelActions::MonitorRowLine(Row(0)).toStdString();
    EXPECT_TRUE(target.starts_with("the project Shop, with no history store: " + first + "; ")) << target;
    const std::size_t named = static_cast<std::size_t>(std::count(target.begin(), target.end(), ';'));
    EXPECT_TRUE(target.ends_with(fmt::format("; and {} more monitors, which list_monitors lists", 600 - named)))
        << target;
    EXPECT_GT(named, 10U);

    // The page on show and its checks reach the model whole, however many monitors there are.
    const std::string block = assistant::AssistantPrompt::ContextBlock(context, "Why is it down?");
    EXPECT_NE(block.find("Objects:\n" + *context.Objects + "\n"), std::string::npos);
    EXPECT_NE(block.find("Output:\n" + *context.Output + "\n"), std::string::npos);
}

}  // namespace
}  // namespace wrenhold::desktop::testing
