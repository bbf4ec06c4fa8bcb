#include "app/Services/PreviewFile.h"
#include "app/ViewModels/MainTesting.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Commands/AsyncCommand.h"
#include "core/io/FileIo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using monitor::MonitorSignIn;

// A mail monitor that signs in as `user`, or does not sign in.
ondrel::OndrelMonitor MailMonitor(std::optional<std::string> user) {
    return {.Name = "Files", .Kind = ondrel::OndrelKind::Mail, .Address = "mx.example.test", .User = std::move(user)};
}

class PasswordPreviewCommandsTest : public MainViewModelFixture {
protected:
    static void Run(AsyncCommand* command) {
        ASSERT_TRUE(command->canExecute());
        command->execute();
        WaitFor([command] { return !command->isRunning(); }, "the end of the command");
    }
};

TEST_F(PasswordPreviewCommandsTest, TheMonitorPasswordCommandsRunOnlyWhileAMonitorIsSelected) {
    ListProject("shop.ondrel.json", "Shop", {MailMonitor("deploy")});
    MainViewModel& model = Started();
    AsyncCommand* save = model.SaveMonitorPasswordCommand();
    AsyncCommand* forget = model.ForgetMonitorPasswordCommand();
    int announced = 0;
    QObject::connect(save, &AsyncCommand::changed, [&announced] { ++announced; });
    EXPECT_FALSE(save->canExecute());
    EXPECT_FALSE(forget->canExecute());
    model.SetSelectedMonitor(&Row(0));
    EXPECT_TRUE(save->canExecute());
    EXPECT_TRUE(forget->canExecute());
    EXPECT_GE(announced, 1);
}

TEST_F(PasswordPreviewCommandsTest, SavingAMonitorPasswordGoesThroughItsPage) {
    ListProject("shop.ondrel.json", "Shop", {MailMonitor("deploy")});
    MainViewModel& model = Started();
    model.SetSelectedMonitor(&Row(0));
    windows_.Secrets.emplace_back("s3cret");
    Run(model.SaveMonitorPasswordCommand());

    ASSERT_EQ(windows_.SecretQuestions.size(), 1U);
    EXPECT_EQ(windows_.SecretQuestions[0].first, "Password for deploy on Files");
    EXPECT_EQ(ondrelSecrets_.Get(MailMonitor("deploy")), "s3cret");
    EXPECT_TRUE(model.Current()->PasswordSaved());

    dialogs_.Answers = {true};
    Run(model.ForgetMonitorPasswordCommand());
    ASSERT_EQ(dialogs_.Asked.size(), 1U);
    EXPECT_EQ(dialogs_.Asked[0].first, "Forget the password for deploy on Files?");
    EXPECT_EQ(ondrelSecrets_.Get(MailMonitor("deploy")), std::nullopt);
    EXPECT_FALSE(model.Current()->PasswordSaved());
}

TEST_F(PasswordPreviewCommandsTest, APageIsShownAtOnceAndItsPasswordMarkComesWhenTheKeyringAnswers) {
    ListProject("shop.ondrel.json", "Shop", {MailMonitor("deploy")});
    ondrelSecrets_.Set(MailMonitor("deploy"), "s3cret");
    MainViewModel& model = Started();
    static_cast<void>(secrets_->TakeReaders());
    wrenhold::testing::MemorySecretStore::ReadHold held(*secrets_);

    model.SetSelectedMonitor(&Row(0));
    MonitorViewModel* const page = model.Current();
    ASSERT_NE(page, nullptr);
    // Until the keyring answers, the page does not claim the password is saved.
    EXPECT_FALSE(page->PasswordSaved());

    held.Release();
    WaitFor([page] { return page->PasswordSaved(); }, "the password mark");
    ExpectStoreReadsOffThisThread(*secrets_);
}

TEST_F(PasswordPreviewCommandsTest, AKeyringAnswerOlderThanASaveDoesNotTurnTheMarkBack) {
    ListProject("shop.ondrel.json", "Shop", {MailMonitor("deploy")});
    MainViewModel& model = Started();
    wrenhold::testing::MemorySecretStore::ReadHold held(*secrets_);
    model.SetSelectedMonitor(&Row(0));
    WaitFor([this] { return secrets_->WaitingReads() == 1; }, "the page's read of the keyring");

    windows_.Secrets.emplace_back("s3cret");
    Run(model.SaveMonitorPasswordCommand());
    ASSERT_TRUE(model.Current()->PasswordSaved());

    // The read made before the save answers "not saved" now; the save is newer.
    held.Release();
    WaitFor([this] { return secrets_->WaitingReads() == 0; }, "the end of the page's read");
    Settle();
    EXPECT_TRUE(model.Current()->PasswordSaved());
}

TEST_F(PasswordPreviewCommandsTest, AMonitorWithoutAUserIsOnlyToldSo) {
    ListProject("shop.ondrel.json", "Shop", {MailMonitor(std::nullopt)});
    MainViewModel& model = Started();
    model.SetSelectedMonitor(&Row(0));
    Run(model.SaveMonitorPasswordCommand());
    EXPECT_EQ(model.Message().toStdString(),
              "Files has no user to sign in as, so it needs no password. Give it one in the project file first.");
    Run(model.ForgetMonitorPasswordCommand());
    EXPECT_EQ(model.Message().toStdString(), "Files has no user to sign in as, so it has no password.");
    EXPECT_TRUE(windows_.SecretQuestions.empty());
}

TEST_F(PasswordPreviewCommandsTest, TheStorePasswordIsForgottenOnlyForASqlLogin) {
    struct Case {
        const char* Name;
        std::optional<MonitorSignIn> SignIn;
        std::string Message;
    };
    const Case cases[] = {
        {"SQL login", MonitorSignIn::SqlLogin, "Wrenhold no longer has the password for ops on sql01. It asks next time."},
        {"Windows", MonitorSignIn::Windows, "Shop has no history store with a SQL login."},
        {"Entra", MonitorSignIn::Entra, "Shop has no history store with a SQL login."},
        {"no store", std::nullopt, "Shop has no history store with a SQL login."},
    };
    for (const Case& c : cases) {
        passwords_.Set("sql01", "ops", "pw", true);
        ProjectParts parts;
        if (c.SignIn) parts.Store = StoreOf(*c.SignIn);
        ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")}, parts);
        model_.reset();
        MainViewModel& model = Started();
        Run(model.ForgetStorePasswordCommand());
        EXPECT_EQ(model.Message().toStdString(), c.Message) << c.Name;
        EXPECT_EQ(model.Error(), QString()) << c.Name;
        const bool forgotten = c.SignIn == MonitorSignIn::SqlLogin;
        EXPECT_EQ(passwords_.Get("sql01", "ops").has_value(), !forgotten) << c.Name;
        EXPECT_EQ(monitor::SqlPasswords(secrets_).Get("sql01", "ops").has_value(), !forgotten) << c.Name;
    }
}

TEST_F(PasswordPreviewCommandsTest, TheProjectCommandsRunOnlyWithALoadedProject) {
    projects_.Add((folder_.Path() / "missing.ondrel.json").string());
    MainViewModel& model = Started();
    EXPECT_FALSE(model.ForgetStorePasswordCommand()->canExecute());
    EXPECT_FALSE(model.PreviewStatusPageCommand()->canExecute());
}

TEST_F(PasswordPreviewCommandsTest, AProjectWithoutAStatusPageIsToldHowToAddOne) {
    ListProject("shop.ondrel.json", "Shop", {UrlMonitor("Web")});
    MainViewModel& model = Started();
    Run(model.PreviewStatusPageCommand());
    EXPECT_EQ(model.Message().toStdString(),
              R"(Shop has no status page. Add "statusPage": { "path": "status.html" } to its file, with a history store.)");
    EXPECT_TRUE(windows_.Opened.empty());
}

// Points the private folders at the test's own and puts the user's back.
class PreviewTest : public PasswordPreviewCommandsTest {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", (folder_.Path() / "run").c_str(), 1);
    }
    void TearDown() override {
        if (old_) {
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    std::optional<std::string> old_;
};

TEST_F(PreviewTest, ThePageIsWrittenPrivatelyAndOnlyThatFileIsOpened) {
    ondrel::StatusPageSettings page;
    page.Title = "Shop status";
    page.TitleText = page.Title;
    page.Path = "/srv/www/status.html";
    page.PathText = page.Path;
    ListProject("shop.ondrel.json", "My Shop",
                {UrlMonitor("Web")}, {.Store = StoreOf(MonitorSignIn::Windows), .StatusPage = page});
    MainViewModel& model = Started();
    ASSERT_EQ(Entry(0).Error().toStdString(), "");
    Run(model.PreviewStatusPageCommand());

    EXPECT_EQ(model.Error(), QString());
    const std::filesystem::path expected = folder_.Path() / "run" / "wrenhold" / "wrenhold-status-my-shop.html";
    EXPECT_EQ(windows_.Opened, std::vector<std::string>{expected.string()});
    const std::string html = core::ReadFileBytes(expected);
    EXPECT_NE(html.find("Shop status"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(expected.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    ASSERT_EQ(::stat(expected.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700U);
    EXPECT_EQ(model.Message().toStdString(),
              "The status page is open in your browser. The collector writes it to /srv/www/status.html.");
}

}  // namespace
}  // namespace wrenhold::desktop::testing
