#include "common/ViewModels/AssistantSettingsViewModel.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettings.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Diagnostics/CrashHandler.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Errors/ErrorText.h"
#include "core/text/Text.h"

#include <QFile>
#include <QPointer>

#include <optional>
#include <string>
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
    return provider == AssistantProvider::OpenAI ? QString() : QString::fromLatin1(AssistantSettingsViewModel::DefaultAnthropicModel);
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
    : ViewModelBase(parent), service_(service), runtime_(runtime), dialogs_(dialogs) {
    std::optional<AssistantSettings> saved;
    try {
        saved = service_.Settings().Load();
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
    model_ = saved && !saved->Model.empty() ? Text(saved->Model) : DefaultModelOf(AssistantProvider::Anthropic);
    endpoint_ = saved && saved->Endpoint ? Text(*saved->Endpoint) : QString();
    // The change from the first provider runs after the model is set, so that a saved model stays.
    const int index = saved ? static_cast<int>(saved->Provider) : 0;
    if (index != 0) {
        providerIndex_ = index;
        OnProviderIndexChanged(0, index);
    }
    RefreshKey();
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

QCoro::Task<> AssistantSettingsViewModel::SaveAsync() {
    Save();
    co_return;
}

void AssistantSettingsViewModel::Save() {
    if (SaveCore()) emit saved();
}

bool AssistantSettingsViewModel::SaveCore() {
    SetError(QString());
    try {
        const std::string endpoint = Trimmed(endpoint_);
        const AssistantSettings typed{
            Provider(), endpoint.empty() ? std::nullopt : std::optional<std::string>(endpoint), model_.toStdString()};
        const AssistantSettings checked = typed.Checked();
        const std::string key = Trimmed(key_);
        if (key.empty() && !hasKey_) {
            SetError(Text("Give your " + checked.ProviderName() + " key."));
            return false;
        }
        static_cast<void>(service_.Settings().Save(checked));
        if (key.empty()) return true;
        service_.Secrets().Set(Provider(), key);
        SetKey(QString());
        RefreshKey();
        return true;
    } catch (const std::exception& failure) {
        ShowFailure(failure);
        return false;
    }
}

void AssistantSettingsViewModel::RefreshKey() {
    const bool has = service_.Secrets().Has(Provider());
    const QString name = NameOf(Provider());
    SetProperty(hasKey_, has, &AssistantSettingsViewModel::hasKeyChanged);
    SetProperty(keyNote_,
                has ? QStringLiteral("A ") + name +
                          QStringLiteral(" key is saved in the system's secure store. Leave this empty to keep it.")
                    : QStringLiteral("Your ") + name +
                          QStringLiteral(" key. It goes only to the system's secure store, and only ever to ") + name +
                          QStringLiteral("."),
                &AssistantSettingsViewModel::keyNoteChanged);
}

void AssistantSettingsViewModel::OnProviderIndexChanged(int oldIndex, int newIndex) {
    const QString oldDefault = oldIndex == 0 || oldIndex == 1 ? DefaultModelOf(ProviderAt(oldIndex)) : QString();
    // A model the user typed or picked stays; only the old provider's default follows the provider.
    if (Text(Trimmed(model_)) == oldDefault) SetModel(DefaultModelOf(ProviderAt(newIndex)));
    SetModels({});
    SetModelsNote(QString());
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
    if (!SaveCore()) co_return;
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
    RefreshKey();
    if (!hasKey_) co_return;
    const AssistantProvider provider = Provider();
    const QString name = NameOf(provider);
    // The window, and this model with it, may close while the question is open.
    const QPointer<AssistantSettingsViewModel> self(this);
    const bool yes = co_await dialogs_.ConfirmAsync(
        QStringLiteral("Forget the saved ") + name + QStringLiteral(" key?"),
        QStringLiteral("It is removed from the system's secure store. The assistant cannot answer with ") + name +
            QStringLiteral(" until a key is saved again."));
    if (!self || !yes) co_return;
    static_cast<void>(service_.Secrets().Store().Remove(assistant::AssistantSecrets::Key(provider)));
    SetKey(QString());
    RefreshKey();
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
