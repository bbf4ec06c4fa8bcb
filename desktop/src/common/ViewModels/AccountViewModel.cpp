#include "common/ViewModels/AccountViewModel.h"

#include "common/Async/DetachedTask.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Async/UnobservedFailure.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Errors/ErrorText.h"
#include "common/Settings/SettingsStore.h"
#include "common/ViewModels/AnnouncedChange.h"
#include "core/identity/ITokenCredential.h"
#include "core/profile/IProfilePhotoService.h"
#include "core/runtime/Async.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/signin/ISignInService.h"

#include <QChar>

#include <exception>
#include <utility>

namespace wrenhold::desktop {
namespace {

using core::identity::ITokenCredential;
using core::signin::SignInAccount;

constexpr const char* NotSignedIn = "Not signed in";
constexpr const char* AzureCliSignInText = "Signed in through az login";
constexpr const char* SignedInAsText = "Signed in as ";
constexpr const char* AzureCliSignIn =
    "Wrenhold is set to use az login. Run az login in a terminal to change who is signed in.";
constexpr const char* AzureCliSignOut = "Wrenhold is set to use az login. Run az logout in a terminal to sign out.";
constexpr const char* SignInFailed = "Sign in failed: ";

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

bool SeparatesNameParts(char32_t c) {
    return c == U' ' || c == U'.' || c == U'_' || c == U'-';
}

// Upper, lower, title case, modifier and other letters, and decimal digits.
bool StartsAnInitial(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
            return true;
        default:
            return false;
    }
}

// The sign-in service's work, holding the service for as long as the work runs.
boost::asio::awaitable<std::shared_ptr<ITokenCredential>> MakeCredentialAsync(
    std::shared_ptr<core::signin::ISignInService> signIn, bool useAzureCli, core::CancelToken token) {
    co_return co_await signIn->GetCredentialAsync(useAzureCli, std::move(token));
}

boost::asio::awaitable<std::optional<SignInAccount>> ReadAccountAsync(
    std::shared_ptr<core::signin::ISignInService> signIn, core::CancelToken token) {
    co_return co_await signIn->GetAccountAsync(std::move(token));
}

boost::asio::awaitable<SignInAccount> BrowserSignInAsync(std::shared_ptr<core::signin::ISignInService> signIn,
                                                         core::CancelToken token) {
    co_return co_await signIn->SignInAsync(std::move(token));
}

boost::asio::awaitable<std::optional<std::string>> ReadPhotoAsync(
    std::shared_ptr<core::profile::IProfilePhotoService> photos, std::shared_ptr<ITokenCredential> credential,
    std::optional<std::string> tenantId) {
    co_return co_await photos->GetMyPhotoAsync(*credential, std::move(tenantId), core::CancelToken::None());
}

}  // namespace

AccountViewModel::AccountViewModel(core::Runtime& runtime, std::shared_ptr<core::signin::ISignInService> signIn,
                                   SettingsStore& settings, std::shared_ptr<core::profile::IProfilePhotoService> photos,
                                   QObject* parent)
    : ViewModelBase(parent),
      runtime_(runtime),
      signIn_(std::move(signIn)),
      settings_(settings),
      photos_(std::move(photos)),
      accountText_(QString::fromLatin1(NotSignedIn)) {}

AccountViewModel::~AccountViewModel() = default;

void AccountViewModel::SetError(const QString& error) {
    SetProperty(error_, error, &AccountViewModel::errorChanged);
}

AsyncCommand* AccountViewModel::SignInCommand() {
    if (!signInCommand_) {
        // SignInAsync shows its own failures; anything else is a fault for crash handling.
        signInCommand_ = std::make_unique<AsyncCommand>(
            [this](core::CancelToken token) { return SignInAsync(std::move(token)); },
            [](const std::exception_ptr& failure) { ReportUnobservedFailure("Signing in", failure); });
    }
    return signInCommand_.get();
}

AsyncCommand* AccountViewModel::SignInCancelCommand() {
    return SignInCommand()->CancelCommand();
}

AsyncCommand* AccountViewModel::SignOutCommand() {
    if (!signOutCommand_) {
        signOutCommand_ = std::make_unique<AsyncCommand>(
            [this] { return SignOutAsync(); },
            [](const std::exception_ptr& failure) { ReportUnobservedFailure("Signing out", failure); });
    }
    return signOutCommand_.get();
}

QCoro::Task<> AccountViewModel::RefreshAsync(core::CancelToken token) {
    co_await ForgetCredentialAsync(token);
    if (UseAzureCli()) {
        // Nothing checks that the command-line tool is really signed in; its credential says so
        // when it is first used.
        SetSignedIn(QString::fromLatin1(AzureCliSignInText), std::nullopt);
        co_return;
    }
    const std::optional<SignInAccount> account =
        co_await RunOnRuntimeAsync(*this, runtime_, ReadAccountAsync(signIn_, token), token);
    if (account) {
        SetSignedIn(QString::fromLatin1(SignedInAsText) + FromUtf8(account->UserName), account);
    } else {
        SetSignedOut();
    }
}

QCoro::Task<> AccountViewModel::SignInAsync(core::CancelToken token) {
    if (UseAzureCli()) {
        SetError(QString::fromLatin1(AzureCliSignIn));
        co_return;
    }
    SetBusy(true);
    SetError(QString());
    try {
        // Held to the end, so that credential requests wait for the new account's record.
        const UiSemaphore::Permit permit = co_await credentialLock_.AcquireAsync(token);
        const SignInAccount account =
            co_await RunOnRuntimeAsync(*this, runtime_, BrowserSignInAsync(signIn_, token), token);
        credential_.reset();
        SetSignedIn(QString::fromLatin1(SignedInAsText) + FromUtf8(account.UserName), account);
    } catch (const core::OperationCanceledException& failure) {
        if (token.IsCancellationRequested()) {
            SetError(QString());
        } else {
            SetError(QString::fromLatin1(SignInFailed) + FromUtf8(ErrorText::Short(failure)));
        }
    } catch (const std::exception& failure) {
        SetError(QString::fromLatin1(SignInFailed) + FromUtf8(ErrorText::Short(failure)));
    }
    SetBusy(false);
}

QCoro::Task<> AccountViewModel::SignOutAsync() {
    if (UseAzureCli()) {
        SetError(QString::fromLatin1(AzureCliSignOut));
        co_return;
    }
    co_await ForgetCredentialAsync(core::CancelToken::None());
    // Deleting the record file is done on the blocking pool, as any file work is.
    auto forget = [signIn = signIn_](const core::CancelToken&) { return signIn->SignOut(); };
    static_cast<void>(co_await RunOnRuntimeAsync(
        *this, runtime_, core::RunBlockingAsync(runtime_, std::move(forget), core::CancelToken::None()),
        core::CancelToken::None()));
    SetSignedOut();
}

QCoro::Task<std::shared_ptr<ITokenCredential>> AccountViewModel::GetCredentialAsync(core::CancelToken token) {
    const UiSemaphore::Permit permit = co_await credentialLock_.AcquireAsync(token);
    if (!credential_) {
        credential_ = co_await RunOnRuntimeAsync(*this, runtime_,
                                                 MakeCredentialAsync(signIn_, UseAzureCli(), token), token);
    }
    // A copy: QCoro moves from an lvalue that is co_returned, which would empty the member.
    std::shared_ptr<ITokenCredential> credential = credential_;
    co_return credential;
}

QCoro::Task<> AccountViewModel::ForgetCredentialAsync(core::CancelToken token) {
    const UiSemaphore::Permit permit = co_await credentialLock_.AcquireAsync(std::move(token));
    credential_.reset();
}

QString AccountViewModel::InitialsOf(const QString& userName) {
    if (userName.trimmed().isEmpty()) {
        return {};
    }
    QString name = userName;
    if (const qsizetype at = name.indexOf(u'@'); at > 0) {
        name.truncate(at);
    }
    QString initials;
    int taken = 0;
    bool atPartStart = true;
    for (const uint code : name.toUcs4()) {
        if (taken == 2) {
            break;
        }
        const auto c = static_cast<char32_t>(code);
        if (SeparatesNameParts(c)) {
            atPartStart = true;
            continue;
        }
        if (atPartStart && StartsAnInitial(c)) {
            // One character's own upper case, as the invariant culture maps it: "ß" stays "ß".
            const char32_t upper = QChar::toUpper(c);
            initials += QString::fromUcs4(&upper, 1);
            ++taken;
        }
        atPartStart = false;
    }
    return initials.isEmpty() ? QString() : initials;
}

void AccountViewModel::SetSignedIn(const QString& accountText, const std::optional<SignInAccount>& account) {
    std::optional<std::string> tenant = settings_.Current().TenantId;
    if (!tenant && account) {
        tenant = account->TenantId;
    }
    SetProperty(accountText_, accountText, &AccountViewModel::accountTextChanged);
    SetProperty(initials_, account ? InitialsOf(FromUtf8(account->UserName)) : QString(),
                &AccountViewModel::initialsChanged);
    SetProperty(userName_, account ? FromUtf8(account->UserName) : QString(), &AccountViewModel::userNameChanged);
    SetProperty(tenantText_, tenant ? QStringLiteral("Tenant ") + FromUtf8(*tenant) : QString(),
                &AccountViewModel::tenantTextChanged);
    SetError(QString());
    SetProperty(isSignedIn_, true, &AccountViewModel::isSignedInChanged);
    RunDetached(LoadPhotoAsync(std::move(tenant)), "Loading the profile photo");
}

void AccountViewModel::SetSignedOut() {
    SetProperty(accountText_, QString::fromLatin1(NotSignedIn), &AccountViewModel::accountTextChanged);
    SetProperty(initials_, QString(), &AccountViewModel::initialsChanged);
    ++photoGeneration_;
    SetPhoto(std::nullopt);
    SetProperty(userName_, QString(), &AccountViewModel::userNameChanged);
    SetProperty(tenantText_, QString(), &AccountViewModel::tenantTextChanged);
    SetProperty(isSignedIn_, false, &AccountViewModel::isSignedInChanged);
}

QCoro::Task<> AccountViewModel::LoadPhotoAsync(std::optional<std::string> tenantId) {
    const std::uint64_t generation = ++photoGeneration_;
    SetPhoto(std::nullopt);
    if (!photos_) {
        co_return;
    }
    try {
        const std::shared_ptr<ITokenCredential> credential = co_await GetCredentialAsync(core::CancelToken::None());
        const std::optional<std::string> photo = co_await RunOnRuntimeAsync(
            *this, runtime_, ReadPhotoAsync(photos_, credential, std::move(tenantId)), core::CancelToken::None());
        if (generation == photoGeneration_ && isSignedIn_) {
            SetPhoto(photo ? std::optional(QByteArray(photo->data(), static_cast<qsizetype>(photo->size())))
                           : std::nullopt);
        }
    } catch (...) {
        // Many accounts have no photo and many credentials cannot get one: the menu shows the
        // person glyph instead, and the credential's own failures reach its other users.
    }
}

void AccountViewModel::SetPhoto(std::optional<QByteArray> photo) {
    if (photo == photo_) {
        return;
    }
    ChangeAnnounced(*this, {QStringLiteral("photo"), QStringLiteral("hasPhoto")}, [&] {
        photo_ = std::move(photo);
        emit photoChanged();
    });
}

void AccountViewModel::SetBusy(bool busy) {
    SetProperty(isBusy_, busy, &AccountViewModel::isBusyChanged);
}

bool AccountViewModel::UseAzureCli() const {
    return settings_.Current().UseAzureCli;
}

}  // namespace wrenhold::desktop
