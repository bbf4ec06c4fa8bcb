#include "common/ViewModels/AssistantMessageViewModel.h"

#include "common/Async/UnobservedFailure.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/AnnouncedChange.h"
#include "common/ViewModels/AssistantBlockViewModel.h"
#include "common/ViewModels/AssistantBlocks.h"
#include "common/ViewModels/AssistantImageViewModel.h"
#include "core/runtime/OperationCanceledException.h"

#include <QCoro/QCoroSignal>
#include <QMetaObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace wrenhold::desktop {
namespace {

// One wait for a decision. Ended reaches the waiting coroutine through a queued connection, so it
// resumes on its own turn of the Qt thread, never inside the code that decided or cancelled.
class DecisionTicket : public QObject {
    Q_OBJECT

signals:
    void ended();
};

void ReportCommandFailure(const std::exception_ptr& failure) {
    ReportUnobservedFailure("Deciding on an assistant action", failure);
}

}  // namespace

AssistantMessageViewModel::AssistantMessageViewModel(bool isUser, const QString& text,
                                                     std::vector<std::unique_ptr<AssistantImageViewModel>> images,
                                                     QObject* parent)
    : AssistantMessageViewModel(isUser, std::nullopt, std::move(images), text, parent) {}

AssistantMessageViewModel::AssistantMessageViewModel(assistant::AssistantCall call, const QString& text,
                                                     QObject* parent)
    : AssistantMessageViewModel(false, std::move(call), {}, text, parent) {}

AssistantMessageViewModel::AssistantMessageViewModel(bool isUser, std::optional<assistant::AssistantCall> call,
                                                     std::vector<std::unique_ptr<AssistantImageViewModel>> images,
                                                     const QString& text, QObject* parent)
    : ViewModelBase(parent),
      isUser_(isUser),
      call_(std::move(call)),
      images_(std::make_unique<ObjectListModel>()),
      blocks_(std::make_unique<ObjectListModel>()) {
    if (call_) {
        arguments_ = QString::fromStdString(AssistantBlocks::ArgumentLines(call_->Arguments));
        if (const std::optional<std::string> script = AssistantBlocks::ScriptOf(call_->Arguments)) {
            script_ = QString::fromStdString(*script);
        }
    }
    for (std::unique_ptr<AssistantImageViewModel>& image : images) images_->Append(std::move(image));
    SetText(text);
}

AssistantMessageViewModel::~AssistantMessageViewModel() = default;

QString AssistantMessageViewModel::Who() const {
    if (call_) return "Action: " + QString::fromStdString(call_->Name);
    return isUser_ ? QStringLiteral("You") : QStringLiteral("Assistant");
}

bool AssistantMessageViewModel::CanCopy() const {
    if (call_) return !result_.isEmpty();
    return !isUser_ && !text_.isEmpty();
}

void AssistantMessageViewModel::SetText(const QString& text) {
    if (text == text_) return;
    if (text.startsWith(text_)) {
        AppendText(text.sliced(text_.size()));
        return;
    }
    const bool had = HasText();
    ChangeAnnounced(*this, {QStringLiteral("canCopy"), QStringLiteral("text")}, [&] {
        text_ = text;
        emit canCopyChanged();
        cutter_ = AssistantBlockCutter();
        Cut(text);
        emit textChanged();
    });
    if (had != HasText()) emit hasTextChanged();
}

void AssistantMessageViewModel::AppendText(const QString& piece) {
    if (piece.isEmpty()) return;
    const bool had = HasText();
    ChangeAnnounced(*this, {QStringLiteral("canCopy"), QStringLiteral("text")}, [&] {
        text_ += piece;
        emit canCopyChanged();
        Cut(piece);
        emit textChanged();
    });
    if (!had) emit hasTextChanged();
}

void AssistantMessageViewModel::SetResult(const QString& result) {
    if (result == result_) return;
    ChangeAnnounced(*this, {QStringLiteral("canCopy"), QStringLiteral("result")}, [&] {
        result_ = result;
        emit canCopyChanged();
        emit resultChanged();
    });
}

void AssistantMessageViewModel::SetNote(const QString& note) {
    SetProperty(note_, note, &AssistantMessageViewModel::noteChanged);
}

// The blocks already shown are updated in place and only new ones are added, so that the panel keeps
// the items it made for them while an answer streams in; blocks before the first one the piece
// changed are not looked at.
void AssistantMessageViewModel::Cut(const QString& piece) {
    const std::size_t first = cutter_.Append(piece.toStdString());
    const std::vector<AssistantBlock>& blocks = cutter_.Blocks();
    const auto wanted = static_cast<int>(blocks.size());
    std::vector<std::unique_ptr<QObject>> added;
    for (auto i = static_cast<int>(first); i < wanted; ++i) {
        const AssistantBlock& block = blocks[static_cast<std::size_t>(i)];
        if (i < blocks_->count()) {
            static_cast<AssistantBlockViewModel*>(blocks_->at(i))->Update(block);
        } else {
            added.push_back(std::make_unique<AssistantBlockViewModel>(block));
        }
    }
    // All at once, so that the panel places the end of the answer once per piece, not once per block.
    blocks_->Append(std::move(added));
    while (blocks_->count() > wanted) {
        static_cast<void>(blocks_->Take(*blocks_->at(blocks_->count() - 1)));
    }
}

std::vector<std::unique_ptr<AssistantImageViewModel>> AssistantMessageViewModel::TakeImages() {
    std::vector<std::unique_ptr<AssistantImageViewModel>> images;
    for (std::unique_ptr<QObject>& image : images_->TakeAll()) {
        images.emplace_back(static_cast<AssistantImageViewModel*>(image.release()));
    }
    return images;
}

void AssistantMessageViewModel::SetPending(bool pending) {
    SetProperty(isPending_, pending, &AssistantMessageViewModel::isPendingChanged);
}

QCoro::Task<AssistantDecision> AssistantMessageViewModel::DecisionAsync(core::CancelToken token) {
    token.ThrowIfCancellationRequested();
    SetPending(true);
    if (!decision_) {
        DecisionTicket ticket;
        connect(this, &AssistantMessageViewModel::decided, &ticket, &DecisionTicket::ended);
        // The callback may run on any thread: it only posts the end of the wait to the Qt thread.
        // Ending the registration waits for a callback that is running, so the ticket outlives it.
        const core::CancelRegistration registration = token.Register([&ticket] {
            QMetaObject::invokeMethod(&ticket, [&ticket] { emit ticket.ended(); }, Qt::QueuedConnection);
        });
        co_await qCoro(&ticket, &DecisionTicket::ended);
    }
    SetPending(false);
    if (!decision_) throw core::OperationCanceledException(token);
    co_return *decision_;
}

void AssistantMessageViewModel::Decide(bool run, const QString& words) {
    if (decision_) return;
    decision_ = AssistantDecision{.Run = run, .Words = words.trimmed()};
    emit decided();
}

AsyncCommand* AssistantMessageViewModel::RunCommand() {
    if (!runCommand_) runCommand_ = std::make_unique<AsyncCommand>([this] { return RunAsync(); }, ReportCommandFailure);
    return runCommand_.get();
}

AsyncCommand* AssistantMessageViewModel::SkipCommand() {
    if (!skipCommand_) {
        skipCommand_ = std::make_unique<AsyncCommand>([this] { return SkipAsync(); }, ReportCommandFailure);
    }
    return skipCommand_.get();
}

QCoro::Task<> AssistantMessageViewModel::RunAsync() {
    Run();
    co_return;
}

QCoro::Task<> AssistantMessageViewModel::SkipAsync() {
    Skip();
    co_return;
}

}  // namespace wrenhold::desktop

#include "AssistantMessageViewModel.moc"
