#pragma once

#include "assistant/AssistantEnums.h"
#include "common/ViewModels/ViewModelBase.h"
#include "core/runtime/CancelSource.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <memory>

// The generated meta-object code needs the whole command type for the properties.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")

namespace wrenhold::assistant {
class AssistantService;
}  // namespace wrenhold::assistant

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

class AsyncCommand;
class IDialogService;

// The model of the assistant's settings window: the provider, a newly typed key (which goes only to
// the secret store of the service's AssistantSecrets), the model with the provider's list on
// request, an optional endpoint, a test of the whole set, its save to assistant.json, and forgetting
// a saved key after the user confirmed it. Nothing is written until Save or Test; the key box is
// never filled from the secret store.
//
// Listing models and testing may overlap: IsBusy holds while either runs, and the window keeps
// "Test", "Save" and "List models" off until both have ended. Both run on the runtime and stop when
// the model is destroyed (the window closed). The settings file and the secret store are read and
// written on the runtime's blocking pool too, never on the Qt thread: a keyring may take seconds to
// answer, or not answer at all while it is locked. Until the saved settings are read IsLoading holds
// (the window keeps the fields off), and until the key state of the provider is known KeyNote is
// empty. Work that ends after the model is gone is dropped. A new model is made each time the window
// opens; the window opens through AssistantSettingsDialog::OpenAsync. UI thread only.
class AssistantSettingsViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The assistant settings model is made by the window that opens the settings.")
    Q_PROPERTY(QStringList providerNames READ ProviderNames CONSTANT)
    Q_PROPERTY(int providerIndex READ ProviderIndex WRITE SetProviderIndex NOTIFY providerIndexChanged)
    Q_PROPERTY(QString key READ Key WRITE SetKey NOTIFY keyChanged)
    Q_PROPERTY(bool hasKey READ HasKey NOTIFY hasKeyChanged)
    Q_PROPERTY(QString keyNote READ KeyNote NOTIFY keyNoteChanged)
    Q_PROPERTY(QString model READ Model WRITE SetModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList models READ Models NOTIFY modelsChanged)
    Q_PROPERTY(QString modelsNote READ ModelsNote NOTIFY modelsNoteChanged)
    Q_PROPERTY(QString endpoint READ Endpoint WRITE SetEndpoint NOTIFY endpointChanged)
    Q_PROPERTY(QString testResult READ TestResult NOTIFY testResultChanged)
    Q_PROPERTY(bool hasTestResult READ HasTestResult NOTIFY testResultChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY errorChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isLoading READ IsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString file READ File CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* listModelsCommand READ ListModelsCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* testCommand READ TestCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* saveCommand READ SaveCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* forgetKeyCommand READ ForgetKeyCommand CONSTANT)

public:
    // Starts as a first opening and reads the saved settings and the key state of their provider
    // off the Qt thread (see IsLoading). The service, the runtime and the dialogs outlive the model;
    // the dialogs ask before a key is forgotten. A settings file that cannot be read shows its
    // failure in Error, and the fields stay as for a first opening.
    AssistantSettingsViewModel(assistant::AssistantService& service, core::Runtime& runtime, IDialogService& dialogs,
                               QObject* parent = nullptr);
    ~AssistantSettingsViewModel() override;

    // "Anthropic", "OpenAI": the providers in the order of AssistantProvider.
    [[nodiscard]] static QStringList ProviderNames();

    [[nodiscard]] int ProviderIndex() const noexcept { return providerIndex_; }
    // Runs the provider change (model default, model list, key state) when the position changes.
    void SetProviderIndex(int value);
    // Anthropic for position 0 and any position that names no provider, OpenAI for 1.
    [[nodiscard]] assistant::AssistantProvider Provider() const noexcept;

    [[nodiscard]] QString Key() const { return key_; }
    void SetKey(const QString& value);
    [[nodiscard]] bool HasKey() const noexcept { return hasKey_; }
    [[nodiscard]] QString KeyNote() const { return keyNote_; }
    [[nodiscard]] QString Model() const { return model_; }
    void SetModel(const QString& value);
    [[nodiscard]] QStringList Models() const { return models_; }
    [[nodiscard]] QString ModelsNote() const { return modelsNote_; }
    [[nodiscard]] QString Endpoint() const { return endpoint_; }
    void SetEndpoint(const QString& value);
    // The sentence of the last test that went through; null before one, and from the start of a test.
    [[nodiscard]] QString TestResult() const { return testResult_; }
    [[nodiscard]] bool HasTestResult() const noexcept { return !testResult_.isNull(); }
    // The last failure or refusal; null when there is none.
    [[nodiscard]] QString Error() const { return error_; }
    [[nodiscard]] bool HasError() const noexcept { return !error_.isNull(); }
    // A model list or a test is running (one of them or both).
    [[nodiscard]] bool IsBusy() const noexcept { return busyCount_ > 0; }
    // The saved settings are still being read.
    [[nodiscard]] bool IsLoading() const noexcept { return isLoading_; }
    // The full path of assistant.json.
    [[nodiscard]] QString File() const;

    // Made on first use. Listing and testing each run one at a time; saving and forgetting are
    // always open.
    [[nodiscard]] AsyncCommand* ListModelsCommand();
    [[nodiscard]] AsyncCommand* TestCommand();
    [[nodiscard]] AsyncCommand* SaveCommand();
    [[nodiscard]] AsyncCommand* ForgetKeyCommand();

    // Saves the settings, and the key when one is typed; emits saved when that went through.
    QCoro::Task<> SaveAsync();
    // Brings HasKey and KeyNote up to date for Provider; a later refresh's answer wins.
    QCoro::Task<> RefreshKeyAsync();

    // The provider's models for the endpoint and key in the fields (the saved key when none is
    // typed), newest first; fills an empty model with the newest.
    QCoro::Task<> ListModelsAsync();
    // Saves as Save does (without emitting saved), then asks the provider the test question.
    QCoro::Task<> TestAsync();
    // Asks the user, then removes the saved key of the provider; does nothing after "No".
    QCoro::Task<> ForgetKeyAsync();

signals:
    void providerIndexChanged();
    void keyChanged();
    void hasKeyChanged();
    void keyNoteChanged();
    void modelChanged();
    void modelsChanged();
    void modelsNoteChanged();
    void endpointChanged();
    void testResultChanged();
    void errorChanged();
    void isBusyChanged();
    void isLoadingChanged();
    void saved();

private:
    // Awaits function(token) on the runtime's blocking pool; the token is cancelled with the model.
    template <typename Function>
    auto OffQtThreadAsync(Function function);
    // Reads the saved settings into the fields, then the key state.
    QCoro::Task<> LoadAsync();
    // Gives true when the settings (and a typed key) were saved; otherwise Error says why.
    QCoro::Task<bool> SaveCoreAsync();
    // Starts RefreshKeyAsync without waiting for it.
    void RefreshKey();
    // Whether a key is saved for the provider, read on the runtime; false when the store cannot say.
    QCoro::Task<bool> HasKeyAsync(assistant::AssistantProvider provider);
    void ShowKeyState(assistant::AssistantProvider provider, bool has);
    // Until the key state of the provider is read: no key, and no note.
    void ForgetKeyState();
    void OnProviderIndexChanged(int oldIndex, int newIndex);
    void SetModels(QStringList models);
    void SetModelsNote(const QString& value);
    void SetTestResult(const QString& value);
    void SetError(const QString& value);
    // Shows the failure being handled: an assistant refusal unchanged, anything else shortened.
    void ShowFailure(const std::exception& failure);
    void EnterBusy();
    void LeaveBusy();
    [[nodiscard]] AsyncCommand* CommandIn(std::unique_ptr<AsyncCommand>& slot, QCoro::Task<> (AssistantSettingsViewModel::*run)());

    assistant::AssistantService& service_;
    core::Runtime& runtime_;
    IDialogService& dialogs_;
    // Cancelled when the model goes, so that a running list or test stops with the window.
    core::CancelSource closing_;

    int providerIndex_ = 0;
    QString key_;
    bool hasKey_ = false;
    QString keyNote_;
    QString model_;
    QStringList models_;
    QString modelsNote_;
    QString endpoint_;
    QString testResult_;
    QString error_;
    int busyCount_ = 0;
    bool isLoading_ = true;
    // Counts key refreshes, so that only the latest one's answer is shown.
    std::size_t keyRefreshes_ = 0;

    std::unique_ptr<AsyncCommand> listModelsCommand_;
    std::unique_ptr<AsyncCommand> testCommand_;
    std::unique_ptr<AsyncCommand> saveCommand_;
    std::unique_ptr<AsyncCommand> forgetKeyCommand_;
};

}  // namespace wrenhold::desktop
