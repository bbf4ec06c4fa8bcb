#include "common/ViewModels/AssistantSettingsViewModel.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettings.h"
#include "common/Async/DetachedTask.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Diagnostics/CrashHandler.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Errors/ErrorText.h"
#include "core/runtime/Async.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

#include <QFile>
#include <QPointer>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::desktop {
namespace {

using assistant::AssistantModel;
using assistant::AssistantProvider;
using assistant::AssistantReply;
using assistant::AssistantService;
using assistant::AssistantSettings;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString NameOf(AssistantProvider provider) {
    return Text(AssistantSettings::NameOf(provider));
}

// The field's text trimmed, as UTF-8.
std::string Trimmed(const QString& field) {
    return std::string(text::Trim(field.toStdString()));
}

// The model a provider starts with: Anthropic's default, none for OpenAI.
QString DefaultModelOf(AssistantProvider provider) {
    if (provider == AssistantProvider::OpenAI) return {};
    const std::string_view model = AssistantSettings::DefaultAnthropicModel;
    return QString::fromUtf8(model.data(), static_cast<qsizetype>(model.size()));
}

AssistantProvider ProviderAt(int index) {
    return index == 1 ? AssistantProvider::OpenAI : AssistantProvider::Anthropic;
}

// Each await holds the service and its copies of the fields; the service outlives the model.
boost::asio::awaitable<std::vector<AssistantModel>> ListAsync(const AssistantService& service,
                                                              AssistantProvider provider, std::string endpoint,
                                                              std::string key, core::CancelToken token) {
    co_return co_await service.ModelsAsync(provider, std::move(endpoint), std::move(key), std::move(token));
}

boost::asio::awaitable<AssistantReply> AskTestAsync(const AssistantService& service, core::CancelToken token) {
    co_return co_await service.TestAsync(std::move(token));
}

}  // namespace

AssistantSettingsViewModel::AssistantSettingsViewModel(AssistantService& service, core::Runtime& runtime,
                                                       IDialogService& dialogs, QObject* parent)
    : ViewModelBase(parent),
      service_(service),
      runtime_(runtime),
      dialogs_(dialogs),
      model_(DefaultModelOf(AssistantProvider::Anthropic)) {
    RunDetached(LoadAsync(), "Reading the assistant's settings");
}

AssistantSettingsViewModel::~AssistantSettingsViewModel() {
    closing_.Cancel();
}

QStringList AssistantSettingsViewModel::ProviderNames() {
    return {NameOf(AssistantProvider::Anthropic), NameOf(AssistantProvider::OpenAI)};
}

void AssistantSettingsViewModel::SetProviderIndex(int value) {
    const int old = providerIndex_;
    if (SetProperty(providerIndex_, value, &AssistantSettingsViewModel::providerIndexChanged)) {
        OnProviderIndexChanged(old, value);
    }
}

AssistantProvider AssistantSettingsViewModel::Provider() const noexcept {
    return ProviderAt(providerIndex_);
}

void AssistantSettingsViewModel::SetKey(const QString& value) {
    SetProperty(key_, value, &AssistantSettingsViewModel::keyChanged);
}

void AssistantSettingsViewModel::SetModel(const QString& value) {
    SetProperty(model_, value, &AssistantSettingsViewModel::modelChanged);
}

void AssistantSettingsViewModel::SetEndpoint(const QString& value) {
    SetProperty(endpoint_, value, &AssistantSettingsViewModel::endpointChanged);
}

QString AssistantSettingsViewModel::File() const {
    return QFile::decodeName(service_.Settings().Path().c_str());
}

AsyncCommand* AssistantSettingsViewModel::CommandIn(std::unique_ptr<AsyncCommand>& slot,
                                                    QCoro::Task<> (AssistantSettingsViewModel::*run)()) {
    if (!slot) {
        // Every failure a user can meet is shown in Error by the run itself; anything else is a
        // fault for crash handling.
        slot = std::make_unique<AsyncCommand>([this, run] { return (this->*run)(); },
                                              [](const std::exception_ptr& failure) {
                                                  CrashHandler::OnScreenError(failure);
                                              });
    }
    return slot.get();
}

AsyncCommand* AssistantSettingsViewModel::ListModelsCommand() {
    return CommandIn(listModelsCommand_, &AssistantSettingsViewModel::ListModelsAsync);
}

AsyncCommand* AssistantSettingsViewModel::TestCommand() {
    return CommandIn(testCommand_, &AssistantSettingsViewModel::TestAsync);
}

AsyncCommand* AssistantSettingsViewModel::SaveCommand() {
    return CommandIn(saveCommand_, &AssistantSettingsViewModel::SaveAsync);
}

AsyncCommand* AssistantSettingsViewModel::ForgetKeyCommand() {
    return CommandIn(forgetKeyCommand_, &AssistantSettingsViewModel::ForgetKeyAsync);
}

template <typename Function>
auto AssistantSettingsViewModel::OffQtThreadAsync(Function function) {
    return RunOnRuntimeAsync(*this, runtime_, core::RunBlockingAsync(runtime_, std::move(function), closing_.Token()),
                             closing_.Token());
}

QCoro::Task<> AssistantSettingsViewModel::LoadAsync() {
    std::optional<AssistantSettings> saved;
    // The jobs are named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    auto load = [settings = service_.Settings()](const core::CancelToken&) { return settings.Load(); };
    try {
        saved = co_await OffQtThreadAsync(std::move(load));
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
    if (saved) {
        if (!saved->Model.empty()) SetModel(Text(saved->Model));
        if (saved->Endpoint) SetEndpoint(Text(*saved->Endpoint));
        // The change from the first provider runs after the model is set, so that a saved model stays.
        SetProviderIndex(static_cast<int>(saved->Provider));
    }
    SetProperty(isLoading_, false, &AssistantSettingsViewModel::isLoadingChanged);
    // The first provider's key state; a change of provider above has asked for the saved one's.
    if (ProviderIndex() == 0) co_await RefreshKeyAsync();
}

QCoro::Task<> AssistantSettingsViewModel::SaveAsync() {
    const bool done = co_await SaveCoreAsync();
    if (done) emit saved();
}

QCoro::Task<bool> AssistantSettingsViewModel::SaveCoreAsync() {
    SetError(QString());
    try {
        const std::string endpoint = Trimmed(endpoint_);
        const AssistantSettings typed{
            Provider(), endpoint.empty() ? std::nullopt : std::optional<std::string>(endpoint), model_.toStdString()};
        const AssistantSettings checked = typed.Checked();
        const AssistantProvider provider = Provider();
        const QString typedKey = key_;
        const std::string key = Trimmed(typedKey);
        enum class Saved { NoKey, Settings, SettingsAndKey };
        auto save = [settings = service_.Settings(), secrets = service_.Secrets(), checked, provider,
                     key](const core::CancelToken& token) {
            // Asked of the store itself: the key state shown may still be on its way.
            if (key.empty() && !secrets.Has(provider, token)) return Saved::NoKey;
            static_cast<void>(settings.Save(checked));
            if (key.empty()) return Saved::Settings;
            secrets.Set(provider, key, token);
            return Saved::SettingsAndKey;
        };
        const Saved outcome = co_await OffQtThreadAsync(std::move(save));
        if (outcome == Saved::NoKey) {
            SetError(Text("Give your " + checked.ProviderName() + " key."));
            co_return false;
        }
        if (outcome == Saved::SettingsAndKey) {
            // A key typed since the save started is the user's next one; it stays in the box.
            if (key_ == typedKey) SetKey(QString());
            if (Provider() == provider) ShowKeyState(provider, true);
        }
        co_return true;
    } catch (const std::exception& failure) {
        ShowFailure(failure);
        co_return false;
    }
}

void AssistantSettingsViewModel::RefreshKey() { RunDetached(RefreshKeyAsync(), "Reading the assistant's key state"); }

QCoro::Task<> AssistantSettingsViewModel::RefreshKeyAsync() {
    const std::size_t refresh = ++keyRefreshes_;
    const AssistantProvider provider = Provider();
    const bool has = co_await HasKeyAsync(provider);
    if (refresh == keyRefreshes_) ShowKeyState(provider, has);
}

QCoro::Task<bool> AssistantSettingsViewModel::HasKeyAsync(AssistantProvider provider) {
    auto read = [secrets = service_.Secrets(), provider](const core::CancelToken& token) {
        try {
            return secrets.Has(provider, token);
        } catch (const core::OperationCanceledException&) {
            throw;
        } catch (const std::exception&) {
            // A store that cannot be read holds no key the assistant could use.
            return false;
        }
    };
    const bool has = co_await OffQtThreadAsync(std::move(read));
    co_return has;
}

void AssistantSettingsViewModel::ShowKeyState(AssistantProvider provider, bool has) {
    const QString name = NameOf(provider);
    SetProperty(hasKey_, has, &AssistantSettingsViewModel::hasKeyChanged);
    SetProperty(keyNote_,
                has ? QStringLiteral("A ") + name +
                          QStringLiteral(" key is saved in the system's secure store. Leave this empty to keep it.")
                    : QStringLiteral("Your ") + name +
                          QStringLiteral(" key. It goes only to the system's secure store, and only ever to ") + name +
                          QStringLiteral("."),
                &AssistantSettingsViewModel::keyNoteChanged);
}

void AssistantSettingsViewModel::ForgetKeyState() {
    // Any refresh still on its way is for the key state being forgotten.
    ++keyRefreshes_;
    SetProperty(hasKey_, false, &AssistantSettingsViewModel::hasKeyChanged);
    SetProperty(keyNote_, QString(), &AssistantSettingsViewModel::keyNoteChanged);
}

void AssistantSettingsViewModel::OnProviderIndexChanged(int oldIndex, int newIndex) {
    const QString oldDefault = oldIndex == 0 || oldIndex == 1 ? DefaultModelOf(ProviderAt(oldIndex)) : QString();
    // A model the user typed or picked stays; only the old provider's default follows the provider.
    if (Text(Trimmed(model_)) == oldDefault) SetModel(DefaultModelOf(ProviderAt(newIndex)));
    SetModels({});
    SetModelsNote(QString());
    ForgetKeyState();
    RefreshKey();
}

QCoro::Task<> AssistantSettingsViewModel::ListModelsAsync() {
    SetError(QString());
    EnterBusy();
    try {
        const AssistantProvider provider = Provider();
        const std::vector<AssistantModel> listed = co_await RunOnRuntimeAsync(
            *this, runtime_, ListAsync(service_, provider, Trimmed(endpoint_), Trimmed(key_), closing_.Token()),
            closing_.Token());
        // A list that ends after the user picked another provider is not that provider's.
        if (Provider() != provider) {
            LeaveBusy();
            co_return;
        }
        QStringList ids;
        ids.reserve(static_cast<qsizetype>(listed.size()));
        for (const AssistantModel& model : listed) ids.append(Text(model.Id));
        SetModels(ids);
        if (Trimmed(model_).empty() && !ids.isEmpty()) SetModel(ids.front());
        SetModelsNote(ids.isEmpty() ? NameOf(provider) + QStringLiteral(" listed no models for this key.")
                                    : QString::number(ids.size()) + QStringLiteral(" models, newest first."));
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
    LeaveBusy();
}

QCoro::Task<> AssistantSettingsViewModel::TestAsync() {
    SetTestResult(QString());
    const bool saved = co_await SaveCoreAsync();
    if (!saved) co_return;
    EnterBusy();
    try {
        const AssistantReply reply =
            co_await RunOnRuntimeAsync(*this, runtime_, AskTestAsync(service_, closing_.Token()), closing_.Token());
        SetTestResult(Text(reply.Model) + QStringLiteral(" answered. The settings and the key work."));
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
    LeaveBusy();
}

QCoro::Task<> AssistantSettingsViewModel::ForgetKeyAsync() {
    const AssistantProvider provider = Provider();
    const std::size_t refresh = ++keyRefreshes_;
    const bool has = co_await HasKeyAsync(provider);
    if (refresh == keyRefreshes_) ShowKeyState(provider, has);
    if (!has) co_return;
    const QString name = NameOf(provider);
    // The window, and this model with it, may close while the question is open.
    const QPointer<AssistantSettingsViewModel> self(this);
    const bool yes = co_await dialogs_.ConfirmAsync(
        QStringLiteral("Forget the saved ") + name + QStringLiteral(" key?"),
        QStringLiteral("It is removed from the system's secure store. The assistant cannot answer with ") + name +
            QStringLiteral(" until a key is saved again."));
    if (!self || !yes) co_return;
    auto remove = [secrets = service_.Secrets(), provider](const core::CancelToken& token) {
        static_cast<void>(secrets.Store().Remove(assistant::AssistantSecrets::Key(provider), token));
    };
    co_await OffQtThreadAsync(std::move(remove));
    SetKey(QString());
    co_await RefreshKeyAsync();
}

void AssistantSettingsViewModel::SetModels(QStringList models) {
    SetProperty(models_, std::move(models), &AssistantSettingsViewModel::modelsChanged);
}

void AssistantSettingsViewModel::SetModelsNote(const QString& value) {
    SetProperty(modelsNote_, value, &AssistantSettingsViewModel::modelsNoteChanged);
}

void AssistantSettingsViewModel::SetTestResult(const QString& value) {
    SetProperty(testResult_, value, &AssistantSettingsViewModel::testResultChanged);
}

void AssistantSettingsViewModel::SetError(const QString& value) {
    SetProperty(error_, value, &AssistantSettingsViewModel::errorChanged);
}

void AssistantSettingsViewModel::ShowFailure(const std::exception& failure) {
    if (dynamic_cast<const assistant::AssistantException*>(&failure) != nullptr) {
        SetError(QString::fromUtf8(failure.what()));
    } else {
        SetError(Text(ErrorText::Short(failure)));
    }
}

void AssistantSettingsViewModel::EnterBusy() {
    if (++busyCount_ == 1) emit isBusyChanged();
}

void AssistantSettingsViewModel::LeaveBusy() {
    if (--busyCount_ == 0) emit isBusyChanged();
}

}  // namespace wrenhold::desktop
