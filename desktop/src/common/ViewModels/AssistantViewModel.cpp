#include "common/ViewModels/AssistantViewModel.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantImages.h"
#include "assistant/AssistantService.h"
#include "common/Async/DetachedTask.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Async/UnobservedFailure.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Errors/ErrorText.h"
#include "common/ViewModels/AssistantImageViewModel.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "core/runtime/Async.h"
#include "core/text/Base64.h"

#include <string_view>
#include <utility>

namespace wrenhold::desktop {
namespace {

using assistant::AssistantMessage;
using assistant::AssistantRole;

void Reevaluate(const std::unique_ptr<AsyncCommand>& command) {
    if (command) command->notifyCanExecuteChanged();
}

// What the settings say about the assistant, read off the Qt thread.
struct SetUpState {
    bool IsSetUp = false;
    std::string Using;
};

SetUpState ReadSetUp(const assistant::AssistantService& service) {
    const std::optional<assistant::AssistantSettings> settings = service.Settings().Load();
    if (!settings) return {};
    bool hasKey = false;
    try {
        hasKey = service.Secrets().Has(settings->Provider);
    } catch (const std::exception&) {
        // A key store that cannot be read holds no key the assistant could use.
        hasKey = false;
    }
    return {.IsSetUp = hasKey, .Using = settings->ProviderName() + ", " + settings->Model};
}

template <typename T>
T* RowAs(const ObjectListModel& list, int row) {
    return static_cast<T*>(list.at(row));
}

}  // namespace

AssistantViewModel::AssistantViewModel(core::Runtime& runtime, std::shared_ptr<assistant::AssistantService> service,
                                       ContextFunction context, CopyFunction copy,
                                       std::optional<AssistantActions> actions, QObject* parent)
    : ViewModelBase(parent),
      runtime_(runtime),
      service_(std::move(service)),
      context_(std::move(context)),
      copy_(std::move(copy)),
      actions_(std::move(actions)),
      messages_(std::make_unique<ObjectListModel>()),
      attached_(std::make_unique<ObjectListModel>()),
      input_(QStringLiteral("")),
      using_(QStringLiteral("")) {
    Refresh();
}

AssistantViewModel::~AssistantViewModel() = default;

void AssistantViewModel::SetInput(const QString& input) {
    if (SetProperty(input_, input, &AssistantViewModel::inputChanged)) {
        Reevaluate(askCommand_);
        Reevaluate(sendCommand_);
    }
}

void AssistantViewModel::SetBusy(bool busy) {
    if (SetProperty(isBusy_, busy, &AssistantViewModel::isBusyChanged)) {
        Reevaluate(askCommand_);
        Reevaluate(sendCommand_);
        Reevaluate(clearCommand_);
    }
}

void AssistantViewModel::SetError(const QString& error) {
    SetProperty(error_, error, &AssistantViewModel::errorChanged);
}

void AssistantViewModel::SetPending(AssistantMessageViewModel* pending) {
    if (SetProperty(pending_, pending, &AssistantViewModel::pendingChanged)) Reevaluate(sendCommand_);
}

void AssistantViewModel::AttachedChanged() {
    emit hasAttachedChanged();
    Reevaluate(askCommand_);
    Reevaluate(sendCommand_);
}

void AssistantViewModel::MessagesChanged() {
    emit isEmptyChanged();
    Reevaluate(clearCommand_);
}

bool AssistantViewModel::CanAsk() const {
    return !isBusy_ && (!input_.trimmed().isEmpty() || HasAttached());
}

bool AssistantViewModel::CanSend() const {
    return pending_ ? !input_.trimmed().isEmpty() : CanAsk();
}

AsyncCommand* AssistantViewModel::AskCommand() {
    if (!askCommand_) {
        askCommand_ = std::make_unique<AsyncCommand>(
            AsyncCommand::CancelableAction([this](core::CancelToken token) { return AskAsync(std::move(token)); }),
            [this](const std::exception_ptr& failure) { ShowFailure(failure); }, [this] { return CanAsk(); });
    }
    return askCommand_.get();
}

AsyncCommand* AssistantViewModel::AskCancelCommand() { return AskCommand()->CancelCommand(); }

AsyncCommand* AssistantViewModel::SendCommand() {
    if (!sendCommand_) {
        sendCommand_ = std::make_unique<AsyncCommand>(
            [this] { return SendAsync(); }, [this](const std::exception_ptr& failure) { ShowFailure(failure); },
            [this] { return CanSend(); });
    }
    return sendCommand_.get();
}

AsyncCommand* AssistantViewModel::ClearCommand() {
    if (!clearCommand_) {
        clearCommand_ = std::make_unique<AsyncCommand>(
            [this] { return ClearAsync(); }, [this](const std::exception_ptr& failure) { ShowFailure(failure); },
            [this] { return !isBusy_ && !IsEmpty(); });
    }
    return clearCommand_.get();
}

AsyncCommand* AssistantViewModel::RemoveImageCommand() {
    if (!removeImageCommand_) {
        removeImageCommand_ = std::make_unique<AsyncCommand>(
            AsyncCommand::ParameterAction([this](QVariant image) { return RemoveImageAsync(std::move(image)); }),
            [this](const std::exception_ptr& failure) { ShowFailure(failure); });
    }
    return removeImageCommand_.get();
}

AsyncCommand* AssistantViewModel::CopyCommand() {
    if (!copyCommand_) {
        copyCommand_ = std::make_unique<AsyncCommand>(
            AsyncCommand::ParameterAction([this](QVariant entry) { return CopyAsync(std::move(entry)); }),
            [this](const std::exception_ptr& failure) { ShowFailure(failure); });
    }
    return copyCommand_.get();
}

AsyncCommand* AssistantViewModel::CopyTextCommand() {
    if (!copyTextCommand_) {
        copyTextCommand_ = std::make_unique<AsyncCommand>(
            AsyncCommand::ParameterAction([this](QVariant text) { return CopyTextAsync(std::move(text)); }),
            [this](const std::exception_ptr& failure) { ShowFailure(failure); });
    }
    return copyTextCommand_.get();
}

void AssistantViewModel::ShowFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const assistant::AssistantException& known) {
        SetError(QString::fromStdString(known.what()));
    } catch (const std::exception& other) {
        SetError(QString::fromStdString(ErrorText::Short(other)));
    } catch (...) {
        ReportUnobservedFailure("The assistant's chat", std::current_exception());
    }
}

void AssistantViewModel::Refresh() { RunDetached(RefreshAsync(), "Reading the assistant's settings"); }

QCoro::Task<> AssistantViewModel::RefreshAsync() {
    const std::size_t refresh = ++refreshes_;
    auto read = [service = service_](const core::CancelToken&) {
        try {
            return ReadSetUp(*service);
        } catch (const std::exception&) {
            // Settings that cannot be read leave the assistant not set up.
            return SetUpState{};
        }
    };
    const QPointer<AssistantViewModel> self(this);
    const SetUpState state =
        co_await RunOnRuntimeAsync(*this, runtime_, core::RunBlockingAsync(runtime_, std::move(read), {}), {});
    if (!self || refresh != refreshes_) co_return;
    SetProperty(isSetUp_, state.IsSetUp, &AssistantViewModel::isSetUpChanged);
    SetProperty(using_, QString::fromStdString(state.Using), &AssistantViewModel::usingChanged);
}

void AssistantViewModel::Send() {
    if (pending_) {
        const QString words = input_.trimmed();
        SetInput(QStringLiteral(""));
        pending_->Decide(false, words);
        return;
    }
    AskCommand()->execute();
}

void AssistantViewModel::Clear() {
    messages_->Clear();
    SetError({});
    MessagesChanged();
}

bool AssistantViewModel::AddImage(const QString& mediaType, const QByteArray& bytes) {
    assistant::AssistantImage image{
        .MediaType = mediaType.toStdString(),
        .Data = core::ToBase64(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))};
    std::vector<assistant::AssistantImage> images = AttachedImages();
    images.push_back(image);
    try {
        assistant::AssistantImages::Check(images);
    } catch (const assistant::AssistantException& refused) {
        SetError(QString::fromStdString(refused.what()));
        return false;
    }
    attached_->Append(std::make_unique<AssistantImageViewModel>(std::move(image), bytes));
    SetError({});
    AttachedChanged();
    return true;
}

std::vector<assistant::AssistantImage> AssistantViewModel::AttachedImages() const {
    std::vector<assistant::AssistantImage> images;
    for (int i = 0; i < attached_->count(); ++i) images.push_back(RowAs<AssistantImageViewModel>(*attached_, i)->Image());
    return images;
}

void AssistantViewModel::RemoveImage(AssistantImageViewModel* image) {
    if (image == nullptr) return;
    if (attached_->Take(*image)) AttachedChanged();
}

void AssistantViewModel::Copy(const AssistantMessageViewModel* entry) {
    if (entry == nullptr || !copy_) return;
    const QString text = entry->IsAction() ? entry->Result() : entry->Text();
    if (!text.isEmpty()) copy_(text);
}

void AssistantViewModel::CopyText(const QString& text) {
    if (!text.isEmpty() && copy_) copy_(text);
}

std::vector<AssistantMessage> AssistantViewModel::History() const {
    std::vector<AssistantMessage> history;
    for (int i = 0; i < messages_->count(); ++i) {
        const auto* entry = RowAs<AssistantMessageViewModel>(*messages_, i);
        if (const std::optional<assistant::AssistantCall>& call = entry->Call()) {
            history.push_back({.Role = AssistantRole::Action,
                               .Text = entry->Text().toStdString(),
                               .CallId = call->Id,
                               .Action = call->Name,
                               .Arguments = call->Arguments,
                               .Images = std::nullopt});
            history.push_back({.Role = AssistantRole::Result,
                               .Text = entry->Result().toStdString(),
                               .CallId = call->Id,
                               .Action = std::nullopt,
                               .Arguments = std::nullopt,
                               .Images = std::nullopt});
        } else if (!entry->Text().isEmpty()) {
            history.push_back({.Role = entry->IsUser() ? AssistantRole::User : AssistantRole::Assistant,
                               .Text = entry->Text().toStdString(),
                               .CallId = std::nullopt,
                               .Action = std::nullopt,
                               .Arguments = std::nullopt,
                               .Images = std::nullopt});
        }
    }
    return history;
}

QCoro::Task<> AssistantViewModel::SendAsync() {
    Send();
    co_return;
}

QCoro::Task<> AssistantViewModel::ClearAsync() {
    Clear();
    co_return;
}

QCoro::Task<> AssistantViewModel::RemoveImageAsync(QVariant image) {
    RemoveImage(qobject_cast<AssistantImageViewModel*>(image.value<QObject*>()));
    co_return;
}

QCoro::Task<> AssistantViewModel::CopyAsync(QVariant entry) {
    Copy(qobject_cast<const AssistantMessageViewModel*>(entry.value<QObject*>()));
    co_return;
}

QCoro::Task<> AssistantViewModel::CopyTextAsync(QVariant text) {
    CopyText(text.toString());
    co_return;
}

}  // namespace wrenhold::desktop
