#pragma once

#include "assistant/AssistantRecords.h"
#include "common/ViewModels/AssistantActions.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "common/ViewModels/ViewModelBase.h"
#include "core/runtime/CancelToken.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The generated meta-object code needs the whole types for the properties.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")
Q_MOC_INCLUDE("common/ViewModels/AssistantMessageViewModel.h")

namespace wrenhold::assistant {
class AssistantService;
}  // namespace wrenhold::assistant

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

class AsyncCommand;
class AssistantImageViewModel;

// One conversation with the assistant on a host screen: the entries shown, the question being typed
// and the images that go with it. A question is answered as a loop of requests to the assistant
// service and rounds of the actions the model asks for, bounded in rounds and in calls per reply;
// an action that changes something waits for the user's decision; a question that fails or is
// stopped leaves the conversation as it was, with its question and images back in the box.
// Qt thread only.
class AssistantViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The assistant's chat is made by its host screen.")
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* messages READ Messages CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* attached READ Attached CONSTANT)
    Q_PROPERTY(QString input READ Input WRITE SetInput NOTIFY inputChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(bool isSetUp READ IsSetUp NOTIFY isSetUpChanged)
    Q_PROPERTY(QString using READ Using NOTIFY usingChanged)
    Q_PROPERTY(bool isEmpty READ IsEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(bool hasAttached READ HasAttached NOTIFY hasAttachedChanged)
    Q_PROPERTY(wrenhold::desktop::AssistantMessageViewModel* pending READ Pending NOTIFY pendingChanged)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* sendCommand READ SendCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* askCancelCommand READ AskCancelCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* clearCommand READ ClearCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* removeImageCommand READ RemoveImageCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* copyCommand READ CopyCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* copyTextCommand READ CopyTextCommand CONSTANT)

public:
    // What the user is looking at, fetched afresh for every request.
    using ContextFunction = std::function<assistant::AssistantContext()>;
    // Puts a text on the clipboard.
    using CopyFunction = std::function<void(const QString& text)>;

    // A question stops when its finished rounds of actions plus one reach this: at most seven rounds
    // of actions run and at most eight requests are made for one question.
    static constexpr int RoundLimit = 8;
    // The most action calls of one reply that run; the model is told that the others did not.
    static constexpr std::size_t CallLimit = 10;

    // The runtime and the service outlive the model. Without actions the model is offered none;
    // without a copy function nothing is copied until one is set.
    AssistantViewModel(core::Runtime& runtime, std::shared_ptr<assistant::AssistantService> service,
                       ContextFunction context, CopyFunction copy = {},
                       std::optional<AssistantActions> actions = std::nullopt, QObject* parent = nullptr);
    ~AssistantViewModel() override;

    // The service the chat asks, so that the panel opens the settings over the same one.
    [[nodiscard]] const std::shared_ptr<assistant::AssistantService>& Service() const noexcept {
        return service_;
    }
    // The runtime the chat's work runs on, which the settings dialog's work runs on too.
    [[nodiscard]] core::Runtime& Runtime() const noexcept { return runtime_; }

    [[nodiscard]] ObjectListModel* Messages() const noexcept { return messages_.get(); }
    [[nodiscard]] ObjectListModel* Attached() const noexcept { return attached_.get(); }
    [[nodiscard]] QString Input() const { return input_; }
    void SetInput(const QString& input);
    [[nodiscard]] bool IsBusy() const noexcept { return isBusy_; }
    [[nodiscard]] AssistantMessageViewModel* Pending() const noexcept { return pending_; }
    // Null when there is none.
    [[nodiscard]] QString Error() const { return error_; }
    // The panel shows here why a picture it was given could not be attached.
    void SetError(const QString& error);
    [[nodiscard]] bool IsSetUp() const noexcept { return isSetUp_; }
    // "Anthropic, <model>" or "OpenAI, <model>"; empty when nothing is set up.
    [[nodiscard]] QString Using() const { return using_; }
    [[nodiscard]] bool IsEmpty() const noexcept { return messages_->empty(); }
    [[nodiscard]] bool HasAttached() const noexcept { return !attached_->empty(); }
    [[nodiscard]] const CopyFunction& CopyAction() const noexcept { return copy_; }
    void SetCopyAction(CopyFunction copy) { copy_ = std::move(copy); }

    // Made on first use and kept. The ask command's run takes a cancellation token, which the cancel
    // command cancels.
    [[nodiscard]] AsyncCommand* AskCommand();
    [[nodiscard]] AsyncCommand* AskCancelCommand();
    [[nodiscard]] AsyncCommand* SendCommand();
    [[nodiscard]] AsyncCommand* ClearCommand();
    [[nodiscard]] AsyncCommand* RemoveImageCommand();
    [[nodiscard]] AsyncCommand* CopyCommand();
    [[nodiscard]] AsyncCommand* CopyTextCommand();

    // Reads the saved settings and whether their provider's key is saved, for isSetUp and using,
    // off the Qt thread (the key store may be slow to answer); a later refresh's answer wins.
    Q_INVOKABLE void Refresh();
    // The same, ending when the answer is shown. Never fails: what cannot be read counts as not set up.
    QCoro::Task<> RefreshAsync();
    // With an action waiting, skips it with the typed words; otherwise asks the typed question.
    void Send();
    // Empties the conversation and the error line.
    void Clear();
    // Attaches an image of the media type to the next question when the image rules allow it; else
    // shows why in the error line and gives false.
    Q_INVOKABLE bool AddImage(const QString& mediaType, const QByteArray& bytes);
    void RemoveImage(AssistantImageViewModel* image);
    // Copies an entry's text (an action's result) when a copy function is set.
    void Copy(const AssistantMessageViewModel* entry);
    void CopyText(const QString& text);

    // The conversation as the service reads it: questions and answers with text, and each action as
    // its call and its result. Images are never sent again.
    [[nodiscard]] std::vector<assistant::AssistantMessage> History() const;

signals:
    void inputChanged();
    void isBusyChanged();
    void errorChanged();
    void isSetUpChanged();
    void usingChanged();
    void isEmptyChanged();
    void hasAttachedChanged();
    void pendingChanged();

private:
    class Turn;

    bool CanAsk() const;
    bool CanSend() const;
    void SetBusy(bool busy);
    void SetPending(AssistantMessageViewModel* pending);
    // Raises hasAttached and re-evaluates the commands that read the attached images.
    void AttachedChanged();
    // Raises isEmpty and re-evaluates the command that reads the entries.
    void MessagesChanged();
    // A command's failure, in the error line.
    void ShowFailure(const std::exception_ptr& failure);
    [[nodiscard]] std::vector<assistant::AssistantImage> AttachedImages() const;

    // The body of the ask command.
    QCoro::Task<> AskAsync(core::CancelToken token);
    // Requests and rounds of actions until the model answers; failures reach AskAsync.
    QCoro::Task<> RoundsAsync(Turn& turn, core::CancelToken token);
    // One request; the answer entry shows the text as it streams in.
    QCoro::Task<assistant::AssistantReply> RequestAsync(Turn& turn, int round, std::string task,
                                                        core::CancelToken token);
    // Runs the calls of one reply and adds them to the history the next request carries.
    QCoro::Task<> ActionsAsync(Turn& turn, const assistant::AssistantReply& reply, int round,
                               core::CancelToken token);
    // One action call of an entry: its result, or why it did not run.
    QCoro::Task<> RunAsync(AssistantMessageViewModel& entry, core::CancelToken token);
    // Leaves the conversation as it was before the turn, its question and images back in the box.
    void Undo(Turn& turn);

    QCoro::Task<> SendAsync();
    QCoro::Task<> ClearAsync();
    QCoro::Task<> RemoveImageAsync(QVariant image);
    QCoro::Task<> CopyAsync(QVariant entry);
    QCoro::Task<> CopyTextAsync(QVariant text);

    core::Runtime& runtime_;
    std::shared_ptr<assistant::AssistantService> service_;
    ContextFunction context_;
    CopyFunction copy_;
    std::optional<AssistantActions> actions_;
    std::unique_ptr<ObjectListModel> messages_;
    std::unique_ptr<ObjectListModel> attached_;
    QString input_;
    bool isBusy_ = false;
    QPointer<AssistantMessageViewModel> pending_;
    QString error_;
    bool isSetUp_ = false;
    QString using_;
    // Counts refreshes, so that only the latest one's answer is shown.
    std::size_t refreshes_ = 0;
    std::unique_ptr<AsyncCommand> askCommand_;
    std::unique_ptr<AsyncCommand> sendCommand_;
    std::unique_ptr<AsyncCommand> clearCommand_;
    std::unique_ptr<AsyncCommand> removeImageCommand_;
    std::unique_ptr<AsyncCommand> copyCommand_;
    std::unique_ptr<AsyncCommand> copyTextCommand_;
};

}  // namespace wrenhold::desktop
