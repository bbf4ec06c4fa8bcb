#pragma once

#include "common/Async/UiSemaphore.h"
#include "common/ViewModels/ViewModelBase.h"
#include "core/runtime/CancelToken.h"
#include "core/signin/SignInAccount.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The generated meta-object code needs the whole command type for the properties.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::core::identity {
class ITokenCredential;
}  // namespace wrenhold::core::identity

namespace wrenhold::core::profile {
class IProfilePhotoService;
}  // namespace wrenhold::core::profile

namespace wrenhold::core::signin {
class ISignInService;
}  // namespace wrenhold::core::signin

namespace wrenhold::desktop {

class AsyncCommand;
class SettingsStore;

// Who is signed in to Microsoft Entra ID, as the account menu shows it, and the keeper of the
// program's one Entra token credential. The credential is made at most once until it is forgotten
// (by a refresh, a sign-in or a sign-out), and it is read, made and forgotten only while the one-slot
// semaphore is held: concurrent requests wait for one another, and a running browser sign-in makes
// them wait for the credential of the new account.
//
// The model does not follow the settings store: the sign-in choice and the tenant are read when a
// refresh, a sign-in, a sign-out or a credential request runs. UI thread only; the sign-in service
// and the photo reader run on the runtime.
class AccountViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The account model is made by the program at start.")
    Q_PROPERTY(bool isSignedIn READ IsSignedIn NOTIFY isSignedInChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString accountText READ AccountText NOTIFY accountTextChanged)
    Q_PROPERTY(QString initials READ Initials NOTIFY initialsChanged)
    Q_PROPERTY(QByteArray photo READ Photo NOTIFY photoChanged)
    Q_PROPERTY(bool hasPhoto READ HasPhoto NOTIFY photoChanged)
    Q_PROPERTY(QString userName READ UserName NOTIFY userNameChanged)
    Q_PROPERTY(QString tenantText READ TenantText NOTIFY tenantTextChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* signInCommand READ SignInCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* signInCancelCommand READ SignInCancelCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* signOutCommand READ SignOutCommand CONSTANT)

public:
    // The runtime, the sign-in service and the settings store outlive the model. Without a photo
    // reader no photo is ever loaded.
    AccountViewModel(core::Runtime& runtime, std::shared_ptr<core::signin::ISignInService> signIn,
                     SettingsStore& settings, std::shared_ptr<core::profile::IProfilePhotoService> photos = {},
                     QObject* parent = nullptr);
    ~AccountViewModel() override;

    // An account is signed in, or the settings say to use az login.
    [[nodiscard]] bool IsSignedIn() const noexcept { return isSignedIn_; }
    // A browser sign-in is running.
    [[nodiscard]] bool IsBusy() const noexcept { return isBusy_; }
    // "Not signed in", "Signed in as <user>" or "Signed in through az login".
    [[nodiscard]] QString AccountText() const { return accountText_; }
    // The texts below are null when there is none.
    [[nodiscard]] QString Initials() const { return initials_; }
    [[nodiscard]] QString UserName() const { return userName_; }
    [[nodiscard]] QString TenantText() const { return tenantText_; }
    [[nodiscard]] QString Error() const { return error_; }
    // The account's problem line; the main window's model sets it too. Null clears it.
    void SetError(const QString& error);
    // The profile photo as the photo reader gave it; empty when there is none.
    [[nodiscard]] QByteArray Photo() const { return photo_.value_or(QByteArray()); }
    [[nodiscard]] bool HasPhoto() const noexcept { return photo_.has_value(); }

    // Made on first use. The sign-in command's run takes a cancellation token, which the cancel
    // command cancels.
    [[nodiscard]] AsyncCommand* SignInCommand();
    [[nodiscard]] AsyncCommand* SignInCancelCommand();
    [[nodiscard]] AsyncCommand* SignOutCommand();

    // Forgets the credential, then shows az login when the settings say so, else the remembered
    // browser account, or that nobody is signed in. Failures reach the caller.
    QCoro::Task<> RefreshAsync(core::CancelToken token);

    // Signs in through the browser. Never fails: a failure shows in Error as "Sign in failed: " and
    // its text; a cancelled sign-in shows nothing and keeps the earlier account.
    QCoro::Task<> SignInAsync(core::CancelToken token);

    // Forgets the credential and the remembered account. A failure to delete the account record
    // reaches the caller.
    QCoro::Task<> SignOutAsync();

    // The program's one Entra token credential, made on the first request after it was forgotten.
    // The sign-in service's failures (SignInRequiredException when nobody signed in through the
    // browser) reach the caller and nothing is kept.
    QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> GetCredentialAsync(core::CancelToken token);

    // Drops the kept credential, so that the next request makes a new one.
    QCoro::Task<> ForgetCredentialAsync(core::CancelToken token);

    // The first character, upper-cased, of each of the first two parts of the user name (split at
    // spaces, full stops, underscores and hyphens; only the part before an at sign that is not the
    // first character) whose first character is a letter or a decimal digit: "jane.doe" gives "JD".
    // Null for a null or blank name or when no part qualifies.
    [[nodiscard]] static QString InitialsOf(const QString& userName);

signals:
    void isSignedInChanged();
    void isBusyChanged();
    void accountTextChanged();
    void initialsChanged();
    void photoChanged();
    void userNameChanged();
    void tenantTextChanged();
    void errorChanged();

private:
    void SetSignedIn(const QString& accountText, const std::optional<core::signin::SignInAccount>& account);
    void SetSignedOut();
    // Shows the photo of the signed-in user, asked for in the tenant; an answer that arrives after
    // the account changed again is dropped, and every failure leaves the photo empty.
    QCoro::Task<> LoadPhotoAsync(std::optional<std::string> tenantId);
    // Announces photo and hasPhoto together.
    void SetPhoto(std::optional<QByteArray> photo);
    void SetBusy(bool busy);
    [[nodiscard]] bool UseAzureCli() const;

    core::Runtime& runtime_;
    std::shared_ptr<core::signin::ISignInService> signIn_;
    SettingsStore& settings_;
    std::shared_ptr<core::profile::IProfilePhotoService> photos_;
    UiSemaphore credentialLock_{1};
    std::shared_ptr<core::identity::ITokenCredential> credential_;
    std::uint64_t photoGeneration_ = 0;

    bool isSignedIn_ = false;
    bool isBusy_ = false;
    QString accountText_;
    QString initials_;
    std::optional<QByteArray> photo_;
    QString userName_;
    QString tenantText_;
    QString error_;

    std::unique_ptr<AsyncCommand> signInCommand_;
    std::unique_ptr<AsyncCommand> signOutCommand_;
};

}  // namespace wrenhold::desktop
