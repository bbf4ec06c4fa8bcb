// The ask loop of the assistant's chat: one question, answered as requests to the assistant service
// and rounds of the actions the model asks for, and the restore of the conversation when it fails.
#include "assistant/AssistantException.h"
#include "assistant/AssistantService.h"
#include "common/Async/PacedText.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Async/UntilCanceled.h"
#include "common/Errors/ErrorText.h"
#include "common/ViewModels/AssistantImageViewModel.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "core/runtime/OperationCanceledException.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {
namespace {

using assistant::AssistantCall;
using assistant::AssistantMessage;
using assistant::AssistantReply;
using assistant::AssistantRole;

constexpr std::string_view ImagesAloneQuestion = "What does this show?";

// The provider awaits each piece before it reads on; the piece is only queued here.
boost::asio::awaitable<void> WriteAsync(PacedText::Writer writer, std::string piece) {
    writer(piece);
    co_return;
}

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// One question while it is being answered: what it asked, and the entries it added, so that a failed
// or stopped question can take them out again.
class AssistantViewModel::Turn {
public:
    QString Question;
    std::vector<assistant::AssistantImage> Images;
    // The conversation before the question; it grows with the question's rounds of actions.
    std::vector<AssistantMessage> History;
    AssistantMessageViewModel* User = nullptr;
    AssistantMessageViewModel* Answer = nullptr;
    // The user's entry, the answer entry and every action entry, in the order they were made.
    std::vector<AssistantMessageViewModel*> Entries;
    // The answer entry while a round of actions has taken it out of the conversation.
    std::unique_ptr<QObject> AnswerAside;
};

QCoro::Task<> AssistantViewModel::AskAsync(core::CancelToken token) {
    std::vector<std::unique_ptr<AssistantImageViewModel>> images;
    for (std::unique_ptr<QObject>& image : attached_->TakeAll()) {
        images.emplace_back(static_cast<AssistantImageViewModel*>(image.release()));
    }
    Turn turn;
    for (const std::unique_ptr<AssistantImageViewModel>& image : images) turn.Images.push_back(image->Image());
    turn.Question = input_.trimmed();
    if (turn.Question.isEmpty() && !images.empty()) turn.Question = Text(ImagesAloneQuestion);
    turn.History = History();

    auto user = std::make_unique<AssistantMessageViewModel>(true, turn.Question, std::move(images));
    AttachedChanged();
    auto answer = std::make_unique<AssistantMessageViewModel>(false, QStringLiteral(""));
    turn.User = user.get();
    turn.Answer = answer.get();
    turn.Entries = {turn.User, turn.Answer};
    messages_->Append(std::move(user));
    messages_->Append(std::move(answer));
    MessagesChanged();
    SetInput(QStringLiteral(""));
    SetError({});
    SetBusy(true);

    // The chat may be destroyed with its window while a request or an action runs.
    const QPointer<AssistantViewModel> self(this);
    QString failure;
    try {
        co_await RoundsAsync(turn, token);
    } catch (const core::OperationCanceledException&) {
        failure = QStringLiteral("Stopped.");
    } catch (const assistant::AssistantException& known) {
        failure = Text(known.what());
    } catch (const std::exception& other) {
        failure = Text(ErrorText::Short(other));
    }
    if (!self) co_return;
    if (!failure.isNull()) {
        Undo(turn);
        SetError(failure);
    }
    SetBusy(false);
}

QCoro::Task<> AssistantViewModel::RoundsAsync(Turn& turn, core::CancelToken token) {
    std::string task = turn.Question.toStdString();
    for (int round = 0;; ++round) {
        const AssistantReply reply = co_await RequestAsync(turn, round, std::exchange(task, {}), token);
        if (!reply.NeedsActions()) {
            turn.Answer->SetText(Text(reply.Text));
            if (reply.Refused) {
                turn.Answer->SetNote(Text(reply.Model + " would not answer this."));
            } else if (reply.WasCut()) {
                turn.Answer->SetNote(QStringLiteral("Cut short at the model's limit. Ask for the rest."));
            } else {
                turn.Answer->SetNote({});
            }
            co_return;
        }
        if (round + 1 >= RoundLimit) {
            throw assistant::AssistantException(fmt::format(
                "The assistant asked for {} rounds of actions without answering. Ask again, more narrowly.", RoundLimit));
        }
        if (round == 0) {
            turn.History.push_back({.Role = AssistantRole::User,
                                    .Text = turn.Question.toStdString(),
                                    .CallId = std::nullopt,
                                    .Action = std::nullopt,
                                    .Arguments = std::nullopt,
                                    .Images = std::nullopt});
        }
        turn.AnswerAside = messages_->Take(*turn.Answer);
        co_await ActionsAsync(turn, reply, round, token);
        turn.Answer->SetText(QStringLiteral(""));
        messages_->Append(std::move(turn.AnswerAside));
    }
}

QCoro::Task<AssistantReply> AssistantViewModel::RequestAsync(Turn& turn, int round, std::string task,
                                                             core::CancelToken token) {
    assistant::AssistantRequest request{
        .Context = context_(),
        .History = turn.History,
        .Task = std::move(task),
        .Actions = actions_ ? std::optional(actions_->Offered) : std::nullopt,
        .Images = round == 0 ? std::optional(turn.Images) : std::nullopt,
    };
    // The pieces of the answer reach the entry at most once per frame (see PacedText).
    AssistantMessageViewModel* answer = turn.Answer;
    PacedText paced([answer](std::string gathered) { answer->AppendText(Text(gathered)); });
    assistant::AssistantTextSink onText = [writer = paced.MakeWriter()](std::string piece) {
        return WriteAsync(writer, std::move(piece));
    };
    AssistantReply reply = co_await RunOnRuntimeAsync(
        *this, runtime_, KeepingAlive(service_, service_->AskAsync(std::move(request), std::move(onText), token)),
        token);
    // A reply that asks for actions keeps what streamed in until its round has run; an answer is
    // replaced by the reply's own text.
    if (reply.NeedsActions()) {
        paced.Flush();
    } else {
        paced.Discard();
    }
    co_return reply;
}

QCoro::Task<> AssistantViewModel::ActionsAsync(Turn& turn, const AssistantReply& reply, int round,
                                               core::CancelToken token) {
    const std::vector<AssistantCall>& calls = *reply.Calls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const AssistantCall& call = calls[i];
        const QString said = round == 0 && call == calls.front() ? Text(reply.Text) : QStringLiteral("");
        auto made = std::make_unique<AssistantMessageViewModel>(call, said);
        AssistantMessageViewModel& entry = *made;
        messages_->Append(std::move(made));
        turn.Entries.push_back(&entry);
        if (i < CallLimit) {
            co_await RunAsync(entry, token);
        } else {
            // A reply may ask for any number of calls; past the limit none runs, and the model is told
            // so in each call's result.
            entry.SetResult(Text(fmt::format("Not run: one answer may run at most {} actions. Ask for the rest in "
                                             "your next answer.",
                                             CallLimit)));
            entry.SetNote(QStringLiteral("Not run."));
        }
        turn.History.push_back({.Role = AssistantRole::Action,
                                .Text = entry.Text().toStdString(),
                                .CallId = call.Id,
                                .Action = call.Name,
                                .Arguments = call.Arguments,
                                .Images = std::nullopt});
        turn.History.push_back({.Role = AssistantRole::Result,
                                .Text = entry.Result().toStdString(),
                                .CallId = call.Id,
                                .Action = std::nullopt,
                                .Arguments = std::nullopt,
                                .Images = std::nullopt});
    }
}

QCoro::Task<> AssistantViewModel::RunAsync(AssistantMessageViewModel& entry, core::CancelToken token) {
    const AssistantCall& call = *entry.Call();
    const assistant::AssistantAction* action = nullptr;
    if (actions_) {
        const auto found = std::find_if(actions_->Offered.begin(), actions_->Offered.end(),
                                        [&](const assistant::AssistantAction& offered) { return offered.Name == call.Name; });
        if (found != actions_->Offered.end()) action = &*found;
    }
    if (action == nullptr) {
        entry.SetResult(Text("There is no action called " + call.Name + "."));
        co_return;
    }
    const QPointer<AssistantViewModel> self(this);
    if (action->Changes) {
        SetPending(&entry);
        AssistantDecision decision;
        try {
            decision = co_await entry.DecisionAsync(token);
        } catch (const core::OperationCanceledException&) {
            if (self) SetPending(nullptr);
            throw;
        }
        SetPending(nullptr);
        if (!decision.Run) {
            const bool silent = decision.Words.isEmpty();
            entry.SetResult(silent ? QStringLiteral("The user said no, so this did not run.")
                                   : "The user did not run this and said: " + decision.Words);
            entry.SetNote(silent ? QStringLiteral("Skipped.") : "Skipped. You said: " + decision.Words);
            co_return;
        }
    }
    QString result;
    QString failure;
    try {
        // Stop ends the wait also for an action that does not hear the token (one that waits for a
        // page's command); the action then runs on to its end unheard.
        result = co_await UntilCanceledAsync(actions_->Run(call, token), token);
    } catch (const core::OperationCanceledException&) {
        throw;
    } catch (const assistant::AssistantException& known) {
        failure = "The action failed: " + Text(known.what());
    } catch (const std::exception& other) {
        failure = "The action failed: " + Text(ErrorText::Short(other));
    }
    // The action's run may outlive the chat; nothing of it is shown then.
    if (!self) throw core::OperationCanceledException(token);
    if (failure.isNull()) {
        entry.SetResult(result);
    } else {
        entry.SetResult(failure);
        entry.SetNote(QStringLiteral("Failed."));
    }
}

void AssistantViewModel::Undo(Turn& turn) {
    std::vector<std::unique_ptr<QObject>> removed;
    for (AssistantMessageViewModel* entry : turn.Entries) {
        if (std::unique_ptr<QObject> taken = messages_->Take(*entry)) removed.push_back(std::move(taken));
    }
    SetPending(nullptr);
    MessagesChanged();
    SetInput(turn.Question);
    for (std::unique_ptr<AssistantImageViewModel>& image : turn.User->TakeImages()) attached_->Append(std::move(image));
    AttachedChanged();
}

}  // namespace wrenhold::desktop
