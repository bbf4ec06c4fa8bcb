#include "app/Services/DialogRecords.h"
#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Commands/AsyncCommand.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

namespace fs = std::filesystem;
using monitor::MonitorSignIn;
using ondrel::OndrelKind;

constexpr const char* CloseDetail = "Its project file stays as it is; only Wrenhold Ondrel's list of projects changes.";

class ProjectCommandsTest : public MainViewModelFixture {
protected:
    // Where a new project file of that stem is made.
    [[nodiscard]] std::string NewPath(const std::string& stem) const {
        return (folder_.Path() / "projects" / (stem + ".ondrel.json")).string();
    }
    // Runs the command and waits for its run to end.
    static void Run(AsyncCommand* command) {
        ASSERT_TRUE(command->canExecute());
        command->execute();
        WaitFor([command] { return !command->isRunning(); }, "the command's end");
    }
    [[nodiscard]] ondrel::OndrelProject Read(const std::string& path) {
        return runtime_.RunSync(ondrel::OndrelProject::LoadAsync(runtime_, path, {}));
    }
    [[nodiscard]] std::vector<std::string> EntryNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Model().Projects()->count(); ++i) names.push_back(Entry(i).Name().toStdString());
        return names;
    }
};

// ---- FileNameOf ----

struct StemCase {
    const char* Name;
    std::string Project;
    std::string Stem;
};
void PrintTo(const StemCase& c, std::ostream* out) { *out << c.Name; }

class FileNameOfTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(FileNameOfTest, KeepsLettersAndDigitsInLowerCaseAndTurnsEverythingElseIntoDashes) {
    EXPECT_EQ(MainViewModel::FileNameOf(GetParam().Project), GetParam().Stem);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameOfTest,
    ::testing::Values(StemCase{"SpacesAroundAndPunctuation", "  Shop Front!  ", "shop-front"},
                      StemCase{"OnlyPunctuation", "!?.", "monitors"},
                      StemCase{"Empty", "", "monitors"},
                      StemCase{"WhiteSpaceOnly", " \t ", "monitors"},
                      StemCase{"RunsAreNotJoined", "a. b", "a--b"},
                      StemCase{"UnderscoreAndDot", "web_api.v2", "web-api-v2"},
                      StemCase{"AccentedLettersLowered", "CAFÉ Ünïcode", "café-ünïcode"},
                      StemCase{"OtherLettersAndModifierLetters", "日本語 ʰ", "日本語-ʰ"},
                      StemCase{"DecimalDigitsOfOtherScripts", "Shop ٣", "shop-٣"},
                      StemCase{"LetterNumbersAreNoDigits", "Ⅻ", "monitors"},
                      StemCase{"TitleCaseLetter", "ǅ", "ǆ"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// ---- CheckProject ----

struct ProblemCase {
    const char* Name;
    ProjectFields Fields;
    std::string Problem;
};
void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.Name; }

class CheckProjectProblemTest : public ProjectCommandsTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(CheckProjectProblemTest, RefusesTheFieldsWithTheProblem) {
    const ProjectFieldsCheck check = Model().CheckProject(GetParam().Fields);
    EXPECT_FALSE(check.Value().has_value());
    EXPECT_EQ(check.Problem(), GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, CheckProjectProblemTest,
    ::testing::Values(
        ProblemCase{"BlankName", {.Project = "  ", .Monitor = {.Kind = "url", .Address = "https://shop.example.test/"}},
                    "Type a name for the project."},
        ProblemCase{"UnknownKind", {.Project = "Shop", .Monitor = {.Kind = "teapot", .Address = "shop.example.test"}},
                    "Pick what the first monitor watches."},
        ProblemCase{"NoKind", {.Project = "Shop", .Monitor = {.Kind = "", .Address = "shop.example.test"}},
                    "Pick what the first monitor watches."},
        ProblemCase{"UrlWithoutAddress", {.Project = "Shop", .Monitor = {.Kind = "url", .Address = " "}},
                    "Type the address of the page to watch, starting with https:// or http://."},
        ProblemCase{"PingWithoutAddress", {.Project = "Shop", .Monitor = {.Kind = "ping", .Address = ""}},
                    "Type the host or domain to watch."},
        ProblemCase{"UrlThatIsNoUrl", {.Project = "Shop", .Monitor = {.Name = "Web", .Kind = "url", .Address = "shop"}},
                    "Web needs a \"url\" that starts with http:// or https://."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(ProjectCommandsTest, ANameWhoseFileIsInTheProjectsFolderIsRefusedWithThatFilesPath) {
    fs::create_directories(folder_.Path() / "projects");
    std::ofstream(NewPath("shop-front")) << "{}";

    const ProjectFieldsCheck check = Model().CheckProject(
        {.Project = " Shop Front! ", .Monitor = {.Kind = "url", .Address = "https://shop.example.test/"}});

    EXPECT_EQ(check.Problem(), "A project called Shop Front! is already there, at " + NewPath("shop-front") +
                                   ". Open it, or pick another name.");
}

TEST_F(ProjectCommandsTest, AFileOfTheSameNameElsewhereDoesNotCount) {
    std::ofstream(folder_.Path() / "shop-front.ondrel.json") << "{}";

    const ProjectFieldsCheck check = Model().CheckProject(
        {.Project = "Shop Front", .Monitor = {.Kind = "url", .Address = "https://shop.example.test/"}});

    ASSERT_TRUE(check.Value().has_value()) << check.Problem().value_or("");
    EXPECT_EQ(check.Value()->Path, NewPath("shop-front"));
}

struct MadeCase {
    const char* Name;
    ProjectFields Fields;
    NewProject Made;
};
void PrintTo(const MadeCase& c, std::ostream* out) { *out << c.Name; }

class CheckProjectMadeTest : public ProjectCommandsTest, public ::testing::WithParamInterface<MadeCase> {};

TEST_P(CheckProjectMadeTest, MakesTheProjectAsItsFileWillRead) {
    NewProject expected = GetParam().Made;
    expected.Path = NewPath(expected.Path);

    const ProjectFieldsCheck check = Model().CheckProject(GetParam().Fields);

    ASSERT_TRUE(check.Value().has_value()) << check.Problem().value_or("");
    EXPECT_FALSE(check.Problem().has_value());
    EXPECT_EQ(*check.Value(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Made, CheckProjectMadeTest,
    ::testing::Values(
        MadeCase{"CertificateGetsPort443AndTheAddressAsName",
                 {.Project = "Shop", .Monitor = {.Name = " ", .Kind = "certificate", .Address = " shop.example.test "}},
                 {.Name = "Shop",
                  .Path = "shop",
                  .Monitor = {.Name = "shop.example.test",
                              .Kind = OndrelKind::Certificate,
                              .Address = "shop.example.test",
                              .Port = 443}}},
        MadeCase{"UrlKeepsNoPortAndTrimsNameAndGroup",
                 {.Project = " Shop Front ",
                  .Monitor = {.Name = " Front page ", .Kind = "URL", .Address = "https://shop.example.test/",
                              .Group = " Web "},
                  .WithStore = true},
                 {.Name = "Shop Front",
                  .Path = "shop-front",
                  .Monitor = {.Name = "Front page", .Kind = OndrelKind::Url, .Address = "https://shop.example.test/",
                              .Group = "Web"},
                  .WithStore = true}},
        MadeCase{"BlankGroupIsNone",
                 {.Project = "Mail", .Monitor = {.Name = "Ping", .Kind = "ping", .Address = "mail.example.test",
                                                 .Group = "  "}},
                 {.Name = "Mail",
                  .Path = "mail",
                  .Monitor = {.Name = "Ping", .Kind = OndrelKind::Ping, .Address = "mail.example.test"}}}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// ---- CheckStore ----

struct StoreCase {
    const char* Name;
    ServerFields Fields;
    std::optional<std::string> Problem;
};
void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.Name; }

class CheckStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(CheckStoreTest, RefusesWhatAProjectFilesStoreWouldRefuse) {
    const ServerFieldsCheck check = MainViewModel::CheckStore(GetParam().Fields);
    EXPECT_EQ(check.Problem(), GetParam().Problem);
    EXPECT_EQ(check.Value().has_value(), !GetParam().Problem.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, CheckStoreTest,
    ::testing::Values(
        StoreCase{"NoServer", {.Server = " ", .Database = "Wrenhold", .SignIn = MonitorSignIn::Windows},
                  "the store needs a \"server\"."},
        StoreCase{"NoDatabase", {.Server = "sql01", .Database = "", .SignIn = MonitorSignIn::Windows},
                  "the store needs a \"database\" to keep the history in, such as WrenholdMonitor."},
        StoreCase{"SqlLoginWithoutUser",
                  {.Server = "sql01", .Database = "Wrenhold", .SignIn = MonitorSignIn::SqlLogin, .User = " "},
                  "History store signs in with sql, so it needs a \"user\". The password is never kept in a project "
                  "file."},
        StoreCase{"ClientIdWithoutManagedIdentity",
                  {.Server = "sql01", .Database = "Wrenhold", .SignIn = MonitorSignIn::Entra, .ClientId = "abc"},
                  "History store has a \"clientId\", which is only for signIn managedIdentity."},
        StoreCase{"Entra", {.Server = "sql01", .Database = "Wrenhold", .SignIn = MonitorSignIn::Entra}, std::nullopt},
        StoreCase{"ManagedIdentityWithClientId",
                  {.Server = "sql01", .Database = "Wrenhold", .SignIn = MonitorSignIn::ManagedIdentity,
                   .ClientId = "abc"},
                  std::nullopt}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST(CheckStoreValueTest, MakesTheHistoryStoreOfTheTrimmedFields) {
    const ServerFieldsCheck check = MainViewModel::CheckStore({.Server = " sql01 ",
                                                               .Database = " Wrenhold ",
                                                               .SignIn = MonitorSignIn::SqlLogin,
                                                               .User = " ops ",
                                                               .ClientId = std::nullopt,
                                                               .TrustServerCertificate = true});
    ASSERT_TRUE(check.Value().has_value()) << check.Problem().value_or("");
    const monitor::WatchedServer& store = *check.Value();
    EXPECT_EQ(store.Name, "History store");
    EXPECT_EQ(store.SignIn, MonitorSignIn::SqlLogin);
    EXPECT_EQ(store.Target.Server, "sql01");
    EXPECT_EQ(store.Target.Database, "Wrenhold");
    EXPECT_EQ(store.Target.UserName, "ops");
    EXPECT_TRUE(store.Target.TrustServerCertificate);
    EXPECT_FALSE(store.Group.has_value());
}

// ---- New project ----

TEST_F(ProjectCommandsTest, ANewProjectIsWrittenListedAndSelectedWithItsMessage) {
    MainViewModel& model = Started();
    windows_.Projects.push_back(
        ProjectFields{.Project = "Shop Front", .Monitor = {.Kind = "url", .Address = "https://shop.example.test/"}});

    Run(model.NewProjectCommand());

    const std::string path = NewPath("shop-front");
    ASSERT_TRUE(fs::exists(path));
    EXPECT_TRUE(windows_.StoreHeadings.empty()) << "the store was asked for without being wanted";
    const ondrel::OndrelProject written = Read(path);
    EXPECT_EQ(written.Name, "Shop Front");
    EXPECT_FALSE(written.Store.has_value());
    ASSERT_EQ(written.Monitors.size(), 1U);
    EXPECT_EQ(written.Monitors[0].Name, "https://shop.example.test/");
    EXPECT_EQ(written.Settings.IntervalSeconds, 60);
    EXPECT_EQ(written.Settings.RetentionDays, 90);
    EXPECT_EQ(written.Settings.AtATime, 8);

    EXPECT_EQ(projects_.Projects(), std::vector<std::string>{path});
    ASSERT_EQ(model.Projects()->count(), 1);
    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_FALSE(model.IsEmpty());
    EXPECT_TRUE(model.HasProject());
    EXPECT_EQ(model.Monitors()->count(), 1);
    EXPECT_EQ(model.Message().toStdString(),
              "Made Shop Front with https://shop.example.test/, saved as " + path +
                  ". Add monitors in the project file, check them here with Check all, or watch them around the "
                  "clock with wrenhold ondrel collect.");
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
    EXPECT_FALSE(model.IsBusy());
}

struct StoreAnswerCase {
    const char* Name;
    std::optional<ServerFields> Answer;
    bool Stored;
};
void PrintTo(const StoreAnswerCase& c, std::ostream* out) { *out << c.Name; }

class NewProjectStoreTest : public ProjectCommandsTest, public ::testing::WithParamInterface<StoreAnswerCase> {};

TEST_P(NewProjectStoreTest, TheStoreDialogsAnswerIsWrittenAndItsCancelStillMakesTheProject) {
    MainViewModel& model = Started();
    windows_.Projects.push_back(ProjectFields{
        .Project = "Shop", .Monitor = {.Name = "Web", .Kind = "url", .Address = "https://shop.example.test/"},
        .WithStore = true});
    windows_.Stores.push_back(GetParam().Answer);

    Run(model.NewProjectCommand());

    EXPECT_EQ(windows_.StoreHeadings, std::vector<std::string>{"History store for Shop"});
    ASSERT_TRUE(fs::exists(NewPath("shop")));
    const ondrel::OndrelProject written = Read(NewPath("shop"));
    EXPECT_EQ(written.Store.has_value(), GetParam().Stored);
    if (GetParam().Stored) {
        EXPECT_EQ(written.Store->Target.Server, "sql01");
        EXPECT_EQ(written.Store->Target.Database, "Wrenhold");
    }
    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_TRUE(model.Message().startsWith(QStringLiteral("Made Shop with Web, saved as ")))
        << model.Message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NewProjectStoreTest,
    ::testing::Values(StoreAnswerCase{"Cancelled", std::nullopt, false},
                      StoreAnswerCase{"Given",
                                      ServerFields{.Server = "sql01", .Database = "Wrenhold",
                                                   .SignIn = MonitorSignIn::Windows},
                                      true}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(ProjectCommandsTest, AFileThatCameWhileTheStoreWasAskedForIsNotWrittenOver) {
    MainViewModel& model = Started();
    windows_.Projects.push_back(ProjectFields{
        .Project = "Shop", .Monitor = {.Name = "Web", .Kind = "url", .Address = "https://shop.example.test/"},
        .WithStore = true});
    windows_.Stores.push_back(std::nullopt);
    windows_.WhileStoreAsked = [this] {
        fs::create_directories(folder_.Path() / "projects");
        std::ofstream(NewPath("shop")) << "someone else's";
    };

    Run(model.NewProjectCommand());

    std::ifstream file(NewPath("shop"));
    std::string kept;
    std::getline(file, kept);
    EXPECT_EQ(kept, "someone else's");
    EXPECT_EQ(model.Error().toStdString(),
              "A project called Shop is already there, at " + NewPath("shop") + ". Open it, or pick another name.");
    EXPECT_TRUE(model.Message().isNull());
    EXPECT_TRUE(model.IsEmpty());
}

TEST_F(ProjectCommandsTest, CancellingTheNewProjectDialogWritesNothing) {
    MainViewModel& model = Started();
    windows_.Projects.push_back(std::nullopt);

    Run(model.NewProjectCommand());

    EXPECT_FALSE(fs::exists(folder_.Path() / "projects"));
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_TRUE(model.Message().isNull());
    EXPECT_TRUE(projects_.Projects().empty());
}

TEST_F(ProjectCommandsTest, AProjectThatCannotBeSavedEndsOnTheErrorLine) {
    MainViewModel& model = Started();
    // A file where the projects folder should be keeps the folder from being made.
    std::ofstream(folder_.Path() / "projects") << "in the way";
    windows_.Projects.push_back(
        ProjectFields{.Project = "Shop", .Monitor = {.Kind = "ping", .Address = "shop.example.test"}});

    Run(model.NewProjectCommand());

    EXPECT_FALSE(model.Error().isEmpty());
    EXPECT_TRUE(model.Message().isNull());
    EXPECT_FALSE(model.IsBusy());
    EXPECT_TRUE(model.IsEmpty());
}

// ---- Open ----

TEST_F(ProjectCommandsTest, OpeningAListedFileUnderAnotherFormOfItsPathSelectsItsEntryWithoutAddingOne) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    ListProject("mail.ondrel.json", "Mail", {UrlMonitor("Smtp")});
    MainViewModel& model = Started();
    ProjectItemViewModel* shop = &Entry(0);
    model.SetSelectedProject(&Entry(1));
    windows_.Picks.push_back((folder_.Path() / "." / "shop.ondrel.json").string());

    Run(model.OpenProjectCommand());

    EXPECT_EQ(model.Projects()->count(), 2);
    EXPECT_EQ(model.SelectedProject(), shop);
    EXPECT_EQ(projects_.Projects().size(), 2U);
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(ProjectCommandsTest, AnOpenedFileIsListedAndSelectedEvenWhenItDoesNotRead) {
    MainViewModel& model = Started();
    const std::string broken = WriteProject("broken.ondrel.json", "Broken", {});
    std::ofstream(broken, std::ios::trunc) << "{ \"monitors\": [ }";
    windows_.Picks.push_back(broken);

    Run(model.OpenProjectCommand());

    ASSERT_EQ(model.Projects()->count(), 1);
    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_FALSE(model.HasProject());
    EXPECT_FALSE(Entry(0).Error().isEmpty());
    EXPECT_FALSE(model.IsEmpty());
    EXPECT_EQ(projects_.Projects(), std::vector<std::string>{broken});
}

TEST_F(ProjectCommandsTest, CancellingThePickerOpensNothing) {
    MainViewModel& model = Started();
    windows_.Picks.push_back(std::nullopt);

    Run(model.OpenProjectCommand());

    EXPECT_TRUE(model.IsEmpty());
    EXPECT_TRUE(projects_.Projects().empty());
}

// ---- Close ----

TEST_F(ProjectCommandsTest, CloseAsksFirstAndNoKeepsTheProject) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    dialogs_.Answers.push_back(false);

    Run(model.CloseProjectCommand());

    ASSERT_EQ(dialogs_.Asked.size(), 1U);
    EXPECT_EQ(dialogs_.Asked[0], (std::pair<std::string, std::string>{"Close Shop?", CloseDetail}));
    EXPECT_EQ(model.Projects()->count(), 1);
    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_EQ(projects_.Projects().size(), 1U);
}

TEST_F(ProjectCommandsTest, ClosingTakesTheProjectOffTheListsForgetsItsPagesAndSelectsTheFirstLeft) {
    const std::string shop = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    const std::string mail = ListProject("mail.ondrel.json", "Mail", {UrlMonitor("Smtp")});
    const std::string news = ListProject("news.ondrel.json", "News", {UrlMonitor("Feed")});
    MainViewModel& model = Started();
    model.SetSelectedProject(&Entry(1));
    model.SetSelectedMonitor(&Row(0));
    ASSERT_NE(model.Current(), nullptr);
    const QPointer<MonitorViewModel> page = model.Current();
    dialogs_.Answers.push_back(true);

    Run(model.CloseProjectCommand());

    EXPECT_EQ(dialogs_.Asked.at(0).first, "Close Mail?");
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"Shop", "News"}));
    EXPECT_EQ(projects_.Projects(), (std::vector<std::string>{shop, news}));
    EXPECT_TRUE(fs::exists(mail)) << "closing removed the project file";
    EXPECT_EQ(model.SelectedProject(), &Entry(0));
    EXPECT_EQ(model.Current(), nullptr);
    EXPECT_TRUE(page.isNull()) << "the closed project's page was kept";
    EXPECT_FALSE(model.IsEmpty());
    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
}

TEST_F(ProjectCommandsTest, ClosingTheOnlyProjectLeavesTheListEmptyAndNothingSelected) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    dialogs_.Answers.push_back(true);

    Run(model.CloseProjectCommand());

    EXPECT_TRUE(model.IsEmpty());
    EXPECT_EQ(model.Projects()->count(), 0);
    EXPECT_EQ(model.SelectedProject(), nullptr);
    EXPECT_FALSE(model.HasProject());
    EXPECT_EQ(model.Monitors()->count(), 0);
    EXPECT_TRUE(projects_.Projects().empty());
    EXPECT_FALSE(model.CloseProjectCommand()->canExecute());
    EXPECT_FALSE(model.EditProjectCommand()->canExecute());
    EXPECT_FALSE(model.TestProjectCommand()->canExecute());
}

// ---- Edit ----

TEST_F(ProjectCommandsTest, EditHandsTheSelectedFileToTheSystemAndItsFailureEndsOnTheErrorLine) {
    const std::string shop = ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();

    Run(model.EditProjectCommand());
    EXPECT_EQ(windows_.Opened, std::vector<std::string>{shop});
    EXPECT_TRUE(model.Error().isNull());
    EXPECT_TRUE(model.Message().isNull());

    windows_.OpenFailure = std::make_exception_ptr(std::runtime_error("No application opens this file."));
    Run(model.EditProjectCommand());
    EXPECT_EQ(model.Error(), QStringLiteral("No application opens this file."));
}

TEST_F(ProjectCommandsTest, EditHandsOnlyAnExistingJsonFileToTheSystem) {
    // The list can be edited by hand, so a listed path may lead to a program, a folder or nothing.
    const std::string shop = WriteProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    const fs::path script = folder_.Path() / "run.sh";
    std::ofstream(script) << "#!/bin/sh\n";
    fs::create_directory(folder_.Path() / "folder.json");
    // A listed file that is the same as another is listed once, so the link leads to a script of its own.
    const fs::path linkedScript = folder_.Path() / "tool.sh";
    std::ofstream(linkedScript) << "#!/bin/sh\n";
    fs::create_symlink(linkedScript, folder_.Path() / "script.json");
    fs::create_symlink(shop, folder_.Path() / "alias.json");
    struct Case {
        std::string Listed;
        std::optional<std::string> Opened;  // none: refused on the error line
        std::string Error;
    };
    const std::string notJson = " is not one. Close it, and open the project's .json file.";
    const std::vector<Case> cases{
        {script.string(), std::nullopt, "Wrenhold opens only project files that end in .json for editing, and " +
                                            script.string() + notJson},
        {(folder_.Path() / "folder.json").string(), std::nullopt, notJson},
        {(folder_.Path() / "script.json").string(), std::nullopt, notJson},
        {(folder_.Path() / "gone.ondrel.json").string(), std::nullopt,
         (folder_.Path() / "gone.ondrel.json").string() +
             " is not there any more. Put the file back, or close the project."},
        {(folder_.Path() / "alias.json").string(), shop, ""},
    };
    for (const Case& c : cases) projects_.Add(c.Listed);
    MainViewModel& model = Started();
    ASSERT_EQ(model.Projects()->count(), static_cast<int>(cases.size()));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Listed);
        model.SetSelectedProject(&Entry(static_cast<int>(i)));
        windows_.Opened.clear();
        Run(model.EditProjectCommand());
        if (c.Opened) {
            EXPECT_EQ(windows_.Opened, std::vector<std::string>{*c.Opened});
        } else {
            EXPECT_TRUE(windows_.Opened.empty());
            EXPECT_TRUE(model.Error().endsWith(QString::fromStdString(c.Error))) << model.Error().toStdString();
        }
    }
}

// ---- Can run ----

TEST_F(ProjectCommandsTest, CloseAndEditNeedASelectedEntryAndTestALoadedProjectWhileNothingRuns) {
    MainViewModel& model = Started();
    EXPECT_TRUE(model.NewProjectCommand()->canExecute());
    EXPECT_TRUE(model.OpenProjectCommand()->canExecute());
    EXPECT_FALSE(model.CloseProjectCommand()->canExecute());
    EXPECT_FALSE(model.EditProjectCommand()->canExecute());
    EXPECT_FALSE(model.TestProjectCommand()->canExecute());

    const std::string broken = WriteProject("broken.ondrel.json", "Broken", {});
    std::ofstream(broken, std::ios::trunc) << "not json";
    Await(model.AddProjectAsync(QString::fromStdString(broken)));
    EXPECT_TRUE(model.CloseProjectCommand()->canExecute());
    EXPECT_TRUE(model.EditProjectCommand()->canExecute());
    EXPECT_FALSE(model.TestProjectCommand()->canExecute()) << "a file that does not read can be tested";

    Await(model.AddProjectAsync(QString::fromStdString(WriteProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}))));
    EXPECT_TRUE(model.TestProjectCommand()->canExecute());

    // Busy with Check all, the project cannot be tested.
    model.CheckAllCommand()->execute();
    EXPECT_TRUE(model.IsBusy());
    EXPECT_FALSE(model.TestProjectCommand()->canExecute());
    probe_.Open();
    WaitFor([&] { return !model.IsBusy(); }, "the end of Check all");
    EXPECT_TRUE(model.TestProjectCommand()->canExecute());
}

}  // namespace
}  // namespace wrenhold::desktop::testing
