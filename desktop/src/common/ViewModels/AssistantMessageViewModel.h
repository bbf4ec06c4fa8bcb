#pragma once

#include "assistant/AssistantRecords.h"
#include "common/ViewModels/AssistantBlocks.h"
#include "common/ViewModels/ObjectListModel.h"
#include "common/ViewModels/ViewModelBase.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The generated meta-object code needs the whole command type for the properties.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")

namespace wrenhold::desktop {

class AsyncCommand;
class AssistantImageViewModel;

// What the user decided about an action that waits: whether to run it, and the words said with it.
struct AssistantDecision {
    bool Run = false;
    QString Words;

    friend bool operator==(const AssistantDecision&, const AssistantDecision&) = default;
};

// One entry of the assistant's conversation: the user's question with its images, the assistant's
// answer, or one action the model called with its result and the user's decision on it. The kind
// is fixed when the entry is made. Blocks follows Text block by block, updating the blocks already
// shown in place; text that grows at its end (a streamed answer) is cut only where it grew, so each
// addition costs what it adds, whatever the length of the answer. Qt thread only.
class AssistantMessageViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An entry comes from the assistant's chat.")
    Q_PROPERTY(bool isUser READ IsUser CONSTANT)
    Q_PROPERTY(bool isAnswer READ IsAnswer CONSTANT)
    Q_PROPERTY(bool isAction READ IsAction CONSTANT)
    Q_PROPERTY(QString who READ Who CONSTANT)
    Q_PROPERTY(QString arguments READ Arguments CONSTANT)
    Q_PROPERTY(QString script READ Script CONSTANT)
    Q_PROPERTY(bool canCopyScript READ CanCopyScript CONSTANT)
    Q_PROPERTY(bool canCopy READ CanCopy NOTIFY canCopyChanged)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* images READ Images CONSTANT)
    Q_PROPERTY(bool hasImages READ HasImages CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* blocks READ Blocks CONSTANT)
    Q_PROPERTY(QString text READ Text NOTIFY textChanged)
    // Text is not empty; a view that only asks this need not copy a long answer on every addition.
    Q_PROPERTY(bool hasText READ HasText NOTIFY hasTextChanged)
    Q_PROPERTY(QString result READ Result NOTIFY resultChanged)
    Q_PROPERTY(QString note READ Note NOTIFY noteChanged)
    Q_PROPERTY(bool isPending READ IsPending NOTIFY isPendingChanged)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* runCommand READ RunCommand CONSTANT)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* skipCommand READ SkipCommand CONSTANT)

public:
    // A user entry (isUser set: the question and its images) or an answer entry (isUser clear).
    AssistantMessageViewModel(bool isUser, const QString& text,
                              std::vector<std::unique_ptr<AssistantImageViewModel>> images = {},
                              QObject* parent = nullptr);
    // An action entry: the call and the words the model wrote with it (often none).
    AssistantMessageViewModel(assistant::AssistantCall call, const QString& text, QObject* parent = nullptr);
    ~AssistantMessageViewModel() override;

    [[nodiscard]] bool IsUser() const noexcept { return isUser_; }
    [[nodiscard]] const std::optional<assistant::AssistantCall>& Call() const noexcept { return call_; }
    [[nodiscard]] bool IsAnswer() const noexcept { return !isUser_ && !call_; }
    [[nodiscard]] bool IsAction() const noexcept { return call_.has_value(); }
    // "You", "Assistant", or "Action: " and the action's name.
    [[nodiscard]] QString Who() const;
    // The call's arguments as "name: value" lines; empty without a call.
    [[nodiscard]] QString Arguments() const { return arguments_; }
    // The script the call's arguments carry; null when there is none.
    [[nodiscard]] QString Script() const { return script_; }
    [[nodiscard]] bool CanCopyScript() const noexcept { return !script_.isNull(); }
    // An answer with text, or an action with a result.
    [[nodiscard]] bool CanCopy() const;
    [[nodiscard]] ObjectListModel* Images() const noexcept { return images_.get(); }
    [[nodiscard]] bool HasImages() const noexcept { return !images_->empty(); }
    [[nodiscard]] ObjectListModel* Blocks() const noexcept { return blocks_.get(); }

    [[nodiscard]] QString Text() const { return text_; }
    [[nodiscard]] bool HasText() const noexcept { return !text_.isEmpty(); }
    // Stores the text and brings Blocks in step with it before textChanged is raised. A text that
    // begins with the current one is taken as an addition (see AppendText).
    void SetText(const QString& text);
    // Adds to the end of the text, as SetText(Text() + piece) does, re-cutting only the blocks from
    // the last open one on.
    void AppendText(const QString& piece);
    // Empty when there is none.
    [[nodiscard]] QString Result() const { return result_; }
    void SetResult(const QString& result);
    [[nodiscard]] QString Note() const { return note_; }
    void SetNote(const QString& note);
    [[nodiscard]] bool IsPending() const noexcept { return isPending_; }

    // Takes the entry's images back out, in order; the entry shows none afterwards.
    [[nodiscard]] std::vector<std::unique_ptr<AssistantImageViewModel>> TakeImages();

    // Waits for the user's decision: the entry shows itself as pending until the decision comes or
    // the token is cancelled (OperationCanceledException). A decision made before the wait counts.
    // The waiter resumes on its own turn of the Qt thread, never inside Decide.
    [[nodiscard]] QCoro::Task<AssistantDecision> DecisionAsync(core::CancelToken token);
    // Decides once, with the words trimmed; later decisions change nothing.
    void Decide(bool run, const QString& words);
    void Run() { Decide(true, {}); }
    void Skip() { Decide(false, {}); }

    [[nodiscard]] AsyncCommand* RunCommand();
    [[nodiscard]] AsyncCommand* SkipCommand();

signals:
    void canCopyChanged();
    void textChanged();
    void hasTextChanged();
    void resultChanged();
    void noteChanged();
    void isPendingChanged();
    // The decision was made; reaches the waiter through a queued connection.
    void decided();

private:
    AssistantMessageViewModel(bool isUser, std::optional<assistant::AssistantCall> call,
                              std::vector<std::unique_ptr<AssistantImageViewModel>> images, const QString& text,
                              QObject* parent);
    // Cuts the piece added to the text and brings Blocks in step, from the first block that changed.
    void Cut(const QString& piece);
    void SetPending(bool pending);
    QCoro::Task<> RunAsync();
    QCoro::Task<> SkipAsync();

    bool isUser_;
    std::optional<assistant::AssistantCall> call_;
    QString arguments_;
    QString script_;
    std::unique_ptr<ObjectListModel> images_;
    std::unique_ptr<ObjectListModel> blocks_;
    QString text_;
    AssistantBlockCutter cutter_;
    QString result_;
    QString note_;
    bool isPending_ = false;
    std::optional<AssistantDecision> decision_;
    std::unique_ptr<AsyncCommand> runCommand_;
    std::unique_ptr<AsyncCommand> skipCommand_;
};

}  // namespace wrenhold::desktop
