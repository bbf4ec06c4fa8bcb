#include "common/ViewModels/AccountViewModel.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Settings/DesktopSettings.h"
#include "common/Settings/SettingsStore.h"
#include "common/ViewModels/AccountFakes.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "core/signin/SignInRequiredException.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/TaskOutcome.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using namespace std::chrono_literals;
using core::CancelSource;
using core::OperationCanceledException;
using core::identity::ITokenCredential;
using core::signin::SignInAccount;
using wrenhold::testing::Await;
using wrenhold::testing::Finish;
using wrenhold::testing::ProcessEventsUntil;
using wrenhold::testing::Start;

const SignInAccount Jane{.UserName = "jane.doe@example.com", .TenantId = "tenant-a"};
const SignInAccount Omar{.UserName = "omar@example.com", .TenantId = std::nullopt};

std::string Text(const QString& text) {
    return text.toStdString();
}

std::string PhotoOf(const AccountViewModel& model) {
    return model.Photo().toStdString();
}

template <typename T>
std::string FailureOf(QCoro::Task<T> task) {
    try {
        static_cast<void>(Await(std::move(task)));
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "no failure";
}

class AccountViewModelTest : public ::testing::Test {
protected:
    void UseSettings(DesktopSettings chosen) { settings.Save(chosen); }

    void Refresh() { Await(model->RefreshAsync({})); }

    std::shared_ptr<ITokenCredential> Credential() { return Await(model->GetCredentialAsync({})); }

    // Lets answers that are on their way reach the Qt thread, before the test checks that one was
    // not shown.
    static void Settle() { ProcessEventsUntil([] { return false; }, 200ms); }

    // Waits until the photo reader has ended that many requests, then settles.
    void PhotosAnswered(std::size_t count) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return photos->Answered() >= count; }));
        Settle();
    }

    [[nodiscard]] bool Shows(const std::string& photo) {
        return ProcessEventsUntil([&] { return model->HasPhoto() && PhotoOf(*model) == photo; });
    }

    // Starts a browser sign-in through the command and waits until it is at the browser.
    void StartSignIn() {
        signIn->SignInDoor.Close();
        model->SignInCommand()->execute();
        ASSERT_TRUE(ProcessEventsUntil([&] { return signIn->SignInDoor.Waiting() == 1; }));
    }

    core::Runtime runtime;
    wrenhold::testing::TempFolder folder;
    SettingsStore settings{folder.Path() / "desktop.json"};
    std::shared_ptr<FakeSignInService> signIn = std::make_shared<FakeSignInService>();
    std::shared_ptr<FakePhotoReader> photos = std::make_shared<FakePhotoReader>();
    std::unique_ptr<AccountViewModel> model = std::make_unique<AccountViewModel>(runtime, signIn, settings, photos);
};

TEST_F(AccountViewModelTest, ARefreshShowsTheRememberedBrowserAccountAndItsPhoto) {
    signIn->Remember(Jane);
    Refresh();

    EXPECT_TRUE(model->IsSignedIn());
    EXPECT_EQ(Text(model->AccountText()), "Signed in as jane.doe@example.com");
    EXPECT_EQ(Text(model->UserName()), "jane.doe@example.com");
    EXPECT_EQ(Text(model->Initials()), "JD");
    EXPECT_EQ(Text(model->TenantText()), "Tenant tenant-a");
    EXPECT_TRUE(model->Error().isNull());

    ASSERT_TRUE(Shows("photo 1"));
    ASSERT_EQ(photos->Requests().size(), 1U);
    EXPECT_EQ(photos->Requests()[0].Credential, "browser jane.doe@example.com");
    EXPECT_EQ(photos->Requests()[0].TenantId, "tenant-a");
}

TEST_F(AccountViewModelTest, ARefreshWithAzLoginShowsTheSettingsTenantAndNoUser) {
    UseSettings({.TenantId = "tenant-s", .UseAzureCli = true});
    signIn->Remember(Jane);  // not read: az login is chosen
    Refresh();

    EXPECT_TRUE(model->IsSignedIn());
    EXPECT_EQ(Text(model->AccountText()), "Signed in through az login");
    EXPECT_EQ(Text(model->TenantText()), "Tenant tenant-s");
    EXPECT_TRUE(model->UserName().isNull());
    EXPECT_TRUE(model->Initials().isNull());

    ASSERT_TRUE(Shows("photo 1"));
    EXPECT_EQ(photos->Requests()[0].Credential, "az login");
    EXPECT_EQ(photos->Requests()[0].TenantId, "tenant-s");
    EXPECT_EQ(signIn->Calls(), (std::vector<std::string>{"credential az login"}));
}

TEST_F(AccountViewModelTest, AzLoginWithoutATenantShowsNoTenantLine) {
    UseSettings({.UseAzureCli = true});
    Refresh();
    EXPECT_EQ(Text(model->AccountText()), "Signed in through az login");
    EXPECT_TRUE(model->TenantText().isNull());
    PhotosAnswered(1);
    EXPECT_EQ(photos->Requests()[0].TenantId, std::nullopt);
}

TEST_F(AccountViewModelTest, TheSettingsTenantIsShownAndUsedOverTheRecordsTenant) {
    UseSettings({.TenantId = "tenant-s"});
    signIn->Remember(Jane);
    Refresh();
    EXPECT_EQ(Text(model->TenantText()), "Tenant tenant-s");
    PhotosAnswered(1);
    EXPECT_EQ(photos->Requests()[0].TenantId, "tenant-s");
}

TEST_F(AccountViewModelTest, AnAccountWithoutATenantShowsNoTenantLine) {
    signIn->Remember(Omar);
    Refresh();
    EXPECT_EQ(Text(model->AccountText()), "Signed in as omar@example.com");
    EXPECT_EQ(Text(model->Initials()), "O");
    EXPECT_TRUE(model->TenantText().isNull());
}

TEST_F(AccountViewModelTest, ARefreshWithoutARecordSignsOutAndKeepsTheError) {
    EXPECT_FALSE(model->IsSignedIn());
    EXPECT_EQ(Text(model->AccountText()), "Not signed in");

    signIn->Remember(Jane);
    Refresh();
    ASSERT_TRUE(Shows("photo 1"));

    signIn->Remember(std::nullopt);
    model->SetError("The history store could not be read.");
    Refresh();
    EXPECT_FALSE(model->IsSignedIn());
    EXPECT_EQ(Text(model->AccountText()), "Not signed in");
    EXPECT_TRUE(model->UserName().isNull());
    EXPECT_TRUE(model->Initials().isNull());
    EXPECT_TRUE(model->TenantText().isNull());
    EXPECT_FALSE(model->HasPhoto());
    EXPECT_EQ(Text(model->Error()), "The history store could not be read.");
}

TEST_F(AccountViewModelTest, ARefreshThatCannotReadTheAccountFailsToTheCaller) {
    signIn->FailAccountRead("The account record is locked.");
    EXPECT_EQ(FailureOf(model->RefreshAsync({})), "The account record is locked.");
    EXPECT_EQ(Text(model->AccountText()), "Not signed in");
    EXPECT_TRUE(model->Error().isNull()) << "the caller decides what to show";
}

TEST_F(AccountViewModelTest, ACancelledRefreshFailsWithTheCancellation) {
    CancelSource cancel;
    cancel.Cancel();
    EXPECT_THROW(Await(model->RefreshAsync(cancel.Token())), OperationCanceledException);
    EXPECT_TRUE(signIn->Calls().empty());
}

TEST_F(AccountViewModelTest, TheCredentialIsMadeOnceForConcurrentRequests) {
    signIn->Remember(Jane);
    signIn->CredentialDoor.Close();
    const auto first = Start(model->GetCredentialAsync({}));
    const auto second = Start(model->GetCredentialAsync({}));
    const auto third = Start(model->GetCredentialAsync({}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return signIn->CredentialDoor.Waiting() == 1; }));
    EXPECT_FALSE(ProcessEventsUntil([&] { return signIn->CredentialDoor.Waiting() > 1; }, 100ms))
        << "a second credential was asked for while the first was being made";

    signIn->CredentialDoor.Open();
    const std::shared_ptr<ITokenCredential> made = Finish(first);
    EXPECT_EQ(Finish(second), made);
    EXPECT_EQ(Finish(third), made);
    EXPECT_EQ(NameOf(made.get()), "browser jane.doe@example.com");
    EXPECT_EQ(signIn->Calls(), (std::vector<std::string>{"credential browser jane.doe@example.com"}));
}

TEST_F(AccountViewModelTest, TheCredentialFollowsTheSignInChoiceOfTheSettings) {
    signIn->Remember(Jane);
    for (const bool useAzureCli : {true, false}) {
        UseSettings({.UseAzureCli = useAzureCli});
        Await(model->ForgetCredentialAsync({}));
        EXPECT_EQ(NameOf(Credential().get()), useAzureCli ? "az login" : "browser jane.doe@example.com");
    }
}

TEST_F(AccountViewModelTest, ACredentialThatCannotBeMadeFailsAndIsAskedForAgain) {
    EXPECT_EQ(FailureOf(model->GetCredentialAsync({})), "Sign in to Wrenhold first.");
    EXPECT_EQ(Text(model->AccountText()), "Not signed in");
    EXPECT_TRUE(model->Error().isNull());

    signIn->Remember(Jane);
    EXPECT_EQ(NameOf(Credential().get()), "browser jane.doe@example.com");
}

TEST_F(AccountViewModelTest, AForgottenCredentialIsMadeAnew) {
    signIn->Remember(Jane);
    const auto first = Credential();
    EXPECT_EQ(Credential(), first) << "the kept credential is handed out again";
    Await(model->ForgetCredentialAsync({}));
    EXPECT_NE(Credential(), first);
}

TEST_F(AccountViewModelTest, ARefreshForgetsTheCredential) {
    signIn->Remember(Jane);
    EXPECT_EQ(NameOf(Credential().get()), "browser jane.doe@example.com");
    signIn->Remember(Omar);
    Refresh();
    EXPECT_EQ(NameOf(Credential().get()), "browser omar@example.com");
}

TEST_F(AccountViewModelTest, WaitingForTheCredentialHonoursTheToken) {
    signIn->Remember(Jane);
    signIn->CredentialDoor.Close();
    const auto making = Start(model->GetCredentialAsync({}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return signIn->CredentialDoor.Waiting() == 1; }));

    CancelSource cancel;
    const auto waiting = Start(model->GetCredentialAsync(cancel.Token()));
    const auto forgetting = Start(model->ForgetCredentialAsync(cancel.Token()));
    cancel.Cancel();
    EXPECT_THROW(Finish(waiting), OperationCanceledException);
    EXPECT_THROW(Finish(forgetting), OperationCanceledException);

    signIn->CredentialDoor.Open();
    const std::shared_ptr<ITokenCredential> made = Finish(making);
    EXPECT_EQ(NameOf(made.get()), "browser jane.doe@example.com");
    EXPECT_EQ(Credential(), made) << "the cancelled forget dropped the credential";
}

TEST_F(AccountViewModelTest, ABrowserSignInShowsTheNewAccountAndDropsTheOldCredential) {
    signIn->Remember(Omar);
    Refresh();
    PhotosAnswered(1);
    const auto before = Credential();
    QSignalSpy busy(model.get(), &AccountViewModel::isBusyChanged);

    StartSignIn();
    EXPECT_TRUE(model->IsBusy());
    EXPECT_FALSE(model->SignInCommand()->canExecute());
    EXPECT_TRUE(model->SignInCancelCommand()->canExecute());
    EXPECT_EQ(Text(model->AccountText()), "Signed in as omar@example.com");

    signIn->SignInDoor.Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsBusy(); }));
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(Text(model->AccountText()), "Signed in as jane.doe@example.com");
    EXPECT_EQ(Text(model->TenantText()), "Tenant tenant-a");
    EXPECT_TRUE(model->Error().isNull());
    EXPECT_TRUE(model->SignInCommand()->canExecute());
    EXPECT_FALSE(model->SignInCancelCommand()->canExecute());

    ASSERT_TRUE(Shows("photo 2"));
    EXPECT_EQ(photos->Requests()[1].Credential, "browser jane.doe@example.com");
    const auto after = Credential();
    EXPECT_NE(after, before);
    EXPECT_EQ(NameOf(after.get()), "browser jane.doe@example.com");
}

TEST_F(AccountViewModelTest, ACredentialRequestWaitsForARunningSignInAndGetsTheNewAccount) {
    StartSignIn();
    const auto request = Start(model->GetCredentialAsync({}));
    EXPECT_FALSE(ProcessEventsUntil([&] { return request->Done; }, 100ms));

    signIn->SignInDoor.Open();
    EXPECT_EQ(NameOf(Finish(request).get()), "browser jane.doe@example.com");
    PhotosAnswered(1);
    EXPECT_EQ(signIn->Calls(), (std::vector<std::string>{"sign-in", "credential browser jane.doe@example.com"}))
        << "the photo shares the one credential";
}

TEST_F(AccountViewModelTest, CancellingASignInShowsNothingAndKeepsTheAccount) {
    signIn->Remember(Omar);
    Refresh();
    StartSignIn();

    AsyncCommand* cancel = model->SignInCancelCommand();
    cancel->execute();
    EXPECT_FALSE(cancel->canExecute()) << "a sign-in is cancelled once";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsBusy(); }));

    EXPECT_TRUE(model->Error().isNull());
    EXPECT_EQ(Text(model->AccountText()), "Signed in as omar@example.com");
    EXPECT_TRUE(model->SignInCommand()->canExecute());
    EXPECT_FALSE(cancel->canExecute());
    EXPECT_EQ(signIn->Remembered(), Omar);
}

TEST_F(AccountViewModelTest, ASignInCancelledWhileWaitingForTheCredentialNeverOpensTheBrowser) {
    signIn->Remember(Jane);
    signIn->CredentialDoor.Close();
    const auto making = Start(model->GetCredentialAsync({}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return signIn->CredentialDoor.Waiting() == 1; }));

    model->SignInCommand()->execute();
    EXPECT_TRUE(model->IsBusy());
    model->SignInCancelCommand()->execute();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsBusy(); }));
    EXPECT_TRUE(model->Error().isNull());

    signIn->CredentialDoor.Open();
    static_cast<void>(Finish(making));
    EXPECT_EQ(signIn->Calls(), (std::vector<std::string>{"credential browser jane.doe@example.com"}));
}

TEST_F(AccountViewModelTest, AFailedSignInSaysWhyAndKeepsTheAccount) {
    signIn->Remember(Omar);
    Refresh();
    signIn->FailSignIn("The browser sign-in was refused.");

    Await(model->SignInAsync({}));
    EXPECT_EQ(Text(model->Error()), "Sign in failed: The browser sign-in was refused.");
    EXPECT_EQ(Text(model->AccountText()), "Signed in as omar@example.com");
    EXPECT_TRUE(model->IsSignedIn());
    EXPECT_FALSE(model->IsBusy());

    signIn->FailSignIn(std::nullopt);
    StartSignIn();
    EXPECT_TRUE(model->Error().isNull()) << "a new sign-in clears the last failure";
    signIn->SignInDoor.Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsBusy(); }));
}

TEST_F(AccountViewModelTest, SigningInOrOutWithAzLoginOnlySaysWhatToRun) {
    struct Case {
        const char* Name;
        std::function<QCoro::Task<>()> Run;
        const char* Error;
    };
    const std::vector<Case> cases = {
        {"sign in", [&] { return model->SignInAsync({}); },
         "Wrenhold is set to use az login. Run az login in a terminal to change who is signed in."},
        {"sign out", [&] { return model->SignOutAsync(); },
         "Wrenhold is set to use az login. Run az logout in a terminal to sign out."},
    };
    signIn->Remember(Jane);
    UseSettings({.UseAzureCli = true});
    Refresh();
    ASSERT_TRUE(Shows("photo 1"));
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.Name);
        model->SetError(QString());
        QSignalSpy busy(model.get(), &AccountViewModel::isBusyChanged);
        Await(tried.Run());
        EXPECT_EQ(Text(model->Error()), tried.Error);
        EXPECT_EQ(busy.count(), 0);
        EXPECT_EQ(Text(model->AccountText()), "Signed in through az login");
        EXPECT_TRUE(model->HasPhoto());
    }
    EXPECT_EQ(signIn->Remembered(), Jane);
    EXPECT_EQ(signIn->Calls(), (std::vector<std::string>{"credential az login"}));
}

TEST_F(AccountViewModelTest, SigningOutForgetsTheAccountTheCredentialAndALatePhoto) {
    signIn->Remember(Jane);
    photos->Hold(1);
    Refresh();
    ASSERT_TRUE(ProcessEventsUntil([&] { return photos->Requests().size() == 1; }));

    model->SignOutCommand()->execute();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSignedIn(); }));
    EXPECT_EQ(Text(model->AccountText()), "Not signed in");
    EXPECT_TRUE(model->UserName().isNull());
    EXPECT_TRUE(model->TenantText().isNull());
    EXPECT_EQ(signIn->Remembered(), std::nullopt) << "the remembered record is deleted";
    EXPECT_EQ(FailureOf(model->GetCredentialAsync({})), "Sign in to Wrenhold first.");

    photos->LetGo(1);
    PhotosAnswered(1);
    EXPECT_FALSE(model->HasPhoto()) << "a photo that arrived after the sign-out was shown";
}

TEST_F(AccountViewModelTest, ASignOutThatCannotDeleteTheRecordFails) {
    signIn->Remember(Jane);
    Refresh();
    signIn->FailSignOut(true);
    EXPECT_NE(FailureOf(model->SignOutAsync()).find("Could not delete the account record"), std::string::npos);
    EXPECT_TRUE(model->IsSignedIn());

    // Through the command the failure goes to crash handling, not out of the event loop.
    model->SignOutCommand()->execute();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->SignOutCommand()->isRunning(); }));
    EXPECT_TRUE(model->IsSignedIn());
}

TEST_F(AccountViewModelTest, OnlyThePhotoOfTheLastOfTwoQuickRefreshesShows) {
    signIn->Remember(Jane);
    photos->Hold(1);
    photos->Hold(2);
    Refresh();
    Refresh();
    ASSERT_TRUE(ProcessEventsUntil([&] { return photos->Requests().size() == 2; }));

    photos->LetGo(2);
    ASSERT_TRUE(Shows("photo 2"));
    photos->LetGo(1);
    PhotosAnswered(2);
    EXPECT_EQ(PhotoOf(*model), "photo 2") << "the earlier refresh's late photo replaced the last one";
}

TEST_F(AccountViewModelTest, APhotoThatCannotBeLoadedIsLeftOutSilently) {
    struct Case {
        const char* Name;
        bool PhotoFails;
        std::optional<std::string> CredentialFailure;
    };
    const std::vector<Case> cases = {
        {"the photo reader fails", true, std::nullopt},
        {"the credential cannot be made", false, "az is not signed in."},
    };
    UseSettings({.UseAzureCli = true});
    std::size_t asked = 0;
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.Name);
        photos->Fail(tried.PhotoFails);
        signIn->FailCredentials(tried.CredentialFailure);
        Refresh();
        if (tried.PhotoFails) PhotosAnswered(++asked);
        Settle();
        EXPECT_FALSE(model->HasPhoto());
        EXPECT_TRUE(model->Error().isNull());
        EXPECT_TRUE(model->IsSignedIn());
    }
}

TEST_F(AccountViewModelTest, WithoutAPhotoReaderNoCredentialIsMadeForAPhoto) {
    AccountViewModel plain(runtime, signIn, settings);
    signIn->Remember(Jane);
    Await(plain.RefreshAsync({}));
    Settle();
    EXPECT_TRUE(plain.IsSignedIn());
    EXPECT_FALSE(plain.HasPhoto());
    EXPECT_EQ(signIn->Calls(), (std::vector<std::string>{"account"}));
}

TEST_F(AccountViewModelTest, APhotoIsAnnouncedTogetherWithHasPhoto) {
    QSignalSpy changed(model.get(), &ViewModelBase::propertyChanged);
    signIn->Remember(Jane);
    Refresh();
    ASSERT_TRUE(Shows("photo 1"));
    std::vector<std::string> names;
    for (const QList<QVariant>& arguments : changed) names.push_back(arguments[0].toString().toStdString());
    ASSERT_GE(names.size(), 2U);
    EXPECT_EQ(names[names.size() - 2], "photo");
    EXPECT_EQ(names.back(), "hasPhoto");
}

TEST(AccountInitials, AreTheFirstLettersOfTheFirstTwoNameParts) {
    struct Case {
        QString UserName;
        QString Initials;  // null: none
    };
    const std::vector<Case> cases = {
        {"jane.doe", "JD"},
        {"jane.doe@example.com", "JD"},
        {"mary-ann o'neil", "MA"},
        {"ann", "A"},
        {"bob_smith-jones", "BS"},
        {"  ann   lee  ", "AL"},
        {"3rd.floor", "3F"},
        {"élodie durand", QString::fromUtf8("ÉD")},
        {QString::fromUtf8("ßarah"), QString::fromUtf8("ß")},
        {QString::fromUtf8("𠀋 wang"), QString::fromUtf8("𠀋W")},
        {"@jane doe", "D"},
        {"@", QString()},
        {"jane @doe", "J"},
        {"(ops) team", "T"},
        {"   ", QString()},
        {"", QString()},
        {QString(), QString()},
    };
    for (const Case& tried : cases) {
        const QString initials = AccountViewModel::InitialsOf(tried.UserName);
        EXPECT_EQ(initials, tried.Initials) << tried.UserName.toStdString();
        EXPECT_EQ(initials.isNull(), tried.Initials.isNull()) << tried.UserName.toStdString();
    }
}

}  // namespace
}  // namespace wrenhold::desktop::testing
