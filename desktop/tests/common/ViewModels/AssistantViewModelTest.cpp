#include "common/ViewModels/AssistantViewModel.h"

#include "assistant/AssistantException.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/IAssistantProvider.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/AssistantImageViewModel.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "core/runtime/Async.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/TaskOutcome.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;
using assistant::AssistantAction;
using assistant::AssistantCall;
using assistant::AssistantMessage;
using assistant::AssistantProvider;
using assistant::AssistantReply;
using assistant::AssistantRole;
using wrenhold::testing::Await;
using wrenhold::testing::ProcessEventsUntil;

constexpr const char* RoundLimitMessage =
    "The assistant asked for 8 rounds of actions without answering. Ask again, more narrowly.";
constexpr const char* NotRunResult =
    "Not run: one answer may run at most 10 actions. Ask for the rest in your next answer.";

// What the scripted provider does for one request.
struct Step {
    std::vector<std::string> Pieces;  // streamed before the reply
    AssistantReply Reply;
    std::optional<std::string> Failure;  // an AssistantException with this message instead of the reply
    bool Hang = false;                   // waits until the request is cancelled
};

Step Answer(std::string text) {
    Step step;
    step.Reply.Text = std::move(text);
    step.Reply.Model = "claude-test";
    step.Reply.StopReason = "end_turn";
    return step;
}

Step Calls(std::vector<AssistantCall> calls, std::string text = {}) {
    Step step = Answer(std::move(text));
    step.Reply.StopReason = "tool_use";
    step.Reply.Calls = std::move(calls);
    return step;
}

// A provider in the test process that answers each request as the test scripted it and keeps the
// messages it was sent. Runs on the runtime, as a provider client does.
class ScriptedProvider final : public assistant::IAssistantProvider {
public:
    void Then(Step step) {
        const std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    // What every request gets once the scripted steps are used up.
    void Always(Step step) {
        const std::lock_guard lock(mutex_);
        always_ = std::move(step);
    }
    [[nodiscard]] std::vector<std::vector<AssistantMessage>> Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

    boost::asio::awaitable<AssistantReply> AskAsync(assistant::AssistantSettings, std::string, std::string,
                                                    std::vector<AssistantMessage> messages, std::vector<AssistantAction>,
                                                    assistant::AssistantTextSink onText, core::CancelToken token) override {
        Step step = Next(std::move(messages));
        for (std::string& piece : step.Pieces) {
            if (onText) co_await onText(std::move(piece));
        }
        if (step.Hang) co_await core::DelayAsync(1h, token);
        if (step.Failure) throw assistant::AssistantException(*step.Failure);
        co_return step.Reply;
    }

    boost::asio::awaitable<std::vector<assistant::AssistantModel>> ListModelsAsync(assistant::AssistantSettings,
                                                                                   std::string,
                                                                                   core::CancelToken) override {
        co_return std::vector<assistant::AssistantModel>{};
    }

private:
    Step Next(std::vector<AssistantMessage> messages) {
        const std::lock_guard lock(mutex_);
        requests_.push_back(std::move(messages));
        if (steps_.empty()) return always_ ? *always_ : Answer("Nothing was scripted.");
        Step step = std::move(steps_.front());
        steps_.pop_front();
        return step;
    }

    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    std::optional<Step> always_;
    std::vector<std::vector<AssistantMessage>> requests_;
};

// The calls the actions ran, on the Qt thread.
struct ActionLog {
    std::vector<AssistantCall> Calls;
    // The "deaf" action, which does not hear its token, runs until the test lets it end.
    bool DeafReleased = false;
    bool DeafEnded = false;
};

QCoro::Task<QString> RunLogged(std::shared_ptr<ActionLog> log, AssistantCall call, core::CancelToken token) {
    log->Calls.push_back(call);
    if (call.Name == "broken") throw assistant::AssistantException("The monitor is gone.");
    if (call.Name == "slow") {
        while (!token.IsCancellationRequested()) co_await QCoro::sleepFor(5ms);
        throw core::OperationCanceledException(token);
    }
    if (call.Name == "deaf") {
        while (!log->DeafReleased) co_await QCoro::sleepFor(5ms);
        log->DeafEnded = true;
    }
    co_return QString::fromStdString("result of " + call.Name);
}

AssistantCall Call(std::string id, std::string name, std::string arguments = "{}") {
    return {.Id = std::move(id), .Name = std::move(name), .Arguments = std::move(arguments)};
}

std::string Std(const QString& text) { return text.toStdString(); }

const QByteArray PngBytes("\x89PNG\r\n\x1a\n", 8);

class AssistantViewModelTest : public ::testing::Test {
protected:
    AssistantViewModelTest() {
        static_cast<void>(service->Settings().Save({AssistantProvider::Anthropic, std::nullopt, "claude-test"}));
        secrets->Set(assistant::AssistantSecrets::Key(AssistantProvider::Anthropic), "sk-test");
        Make();
    }

    void Make() {
        AssistantActions actions{
            .Offered = {{"read_monitor", "Reads a monitor.", R"({"type":"object"})", false},
                        {"restart_monitor", "Restarts a monitor.", R"({"type":"object"})", true},
                        {"broken", "Fails.", R"({"type":"object"})", false},
                        {"slow", "Runs until stopped.", R"({"type":"object"})", false},
                        {"deaf", "Runs until the test lets it end.", R"({"type":"object"})", false}},
            .Run = [log = log](AssistantCall call, core::CancelToken token) {
                return RunLogged(log, std::move(call), std::move(token));
            }};
        model = std::make_unique<AssistantViewModel>(
            runtime, service,
            [] {
                assistant::AssistantContext context;
                context.Tool = "Wrenhold";
                return context;
            },
            [this](const QString& text) { copied.push_back(Std(text)); }, std::move(actions));
        Await(model->RefreshAsync());
    }

    // Types the question and sends it, without waiting for the answer.
    void Send(const QString& question) {
        model->SetInput(question);
        model->SendCommand()->execute();
    }

    // Sends the question and waits until it has been answered, has failed or was stopped.
    void Ask(const QString& question) {
        Send(question);
        Settled();
    }

    void Settled() { ASSERT_TRUE(ProcessEventsUntil([&] { return !model->AskCommand()->isRunning(); })); }

    void Pending() { ASSERT_TRUE(ProcessEventsUntil([&] { return model->Pending() != nullptr; })); }

    [[nodiscard]] AssistantMessageViewModel* Entry(int row) const {
        return static_cast<AssistantMessageViewModel*>(model->Messages()->at(row));
    }

    [[nodiscard]] std::vector<QObject*> Entries() const {
        std::vector<QObject*> entries;
        for (int i = 0; i < model->Messages()->count(); ++i) entries.push_back(model->Messages()->at(i));
        return entries;
    }

    [[nodiscard]] std::string ErrorLine() const { return Std(model->Error()); }

    // The message of the request with that call's result.
    [[nodiscard]] static std::optional<AssistantMessage> ResultOf(const std::vector<AssistantMessage>& sent,
                                                                  const std::string& callId) {
        for (const AssistantMessage& message : sent) {
            if (message.Role == AssistantRole::Result && message.CallId == callId) return message;
        }
        return std::nullopt;
    }

    wrenhold::testing::TempFolder folder;
    core::Runtime runtime;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> secrets = std::make_shared<wrenhold::testing::MemorySecretStore>();
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<assistant::AssistantService> service = std::make_shared<assistant::AssistantService>(
        provider, assistant::AssistantSettingsStore(folder.Path() / "assistant.json"), assistant::AssistantSecrets(secrets));
    std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>();
    std::vector<std::string> copied;
    std::unique_ptr<AssistantViewModel> model;
};

TEST_F(AssistantViewModelTest, AQuestionIsAnsweredWithTheQuestionInTheContextTurn) {
    EXPECT_TRUE(model->IsSetUp());
    EXPECT_EQ(Std(model->Using()), "Anthropic, claude-test");
    EXPECT_TRUE(model->IsEmpty());
    provider->Then(Answer("web is up."));

    Ask("  Is web up?  ");

    ASSERT_EQ(model->Messages()->count(), 2);
    EXPECT_TRUE(Entry(0)->IsUser());
    EXPECT_EQ(Std(Entry(0)->Text()), "Is web up?");
    EXPECT_TRUE(Entry(1)->IsAnswer());
    EXPECT_EQ(Std(Entry(1)->Text()), "web is up.");
    EXPECT_EQ(Std(Entry(1)->Note()), "");
    EXPECT_FALSE(model->IsBusy());
    EXPECT_FALSE(model->IsEmpty());
    EXPECT_EQ(Std(model->Input()), "");
    const auto requests = provider->Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 1u);
    EXPECT_NE(requests[0][0].Text.find("Is web up?"), std::string::npos);
    EXPECT_NE(requests[0][0].Text.find("Wrenhold"), std::string::npos);
}

TEST_F(AssistantViewModelTest, ActionsRunForSevenRoundsAndTheEighthRequestForActionsEndsTheQuestion) {
    provider->Then(Answer("hi"));
    Ask("hello");
    const std::vector<QObject*> before = Entries();
    ASSERT_TRUE(model->AddImage("image/png", PngBytes));
    provider->Always(Calls({Call("c", "read_monitor")}, "Looking."));

    Ask("Why is web down?");

    EXPECT_EQ(ErrorLine(), RoundLimitMessage);
    EXPECT_EQ(provider->Requests().size(), 1u + 8u);
    EXPECT_EQ(log->Calls.size(), 7u);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Std(model->Input()), "Why is web down?");
    ASSERT_EQ(model->Attached()->count(), 1);
    EXPECT_EQ(static_cast<AssistantImageViewModel*>(model->Attached()->at(0))->Bytes(), PngBytes);
    EXPECT_FALSE(model->IsBusy());
}

TEST_F(AssistantViewModelTest, OneReplyRunsAtMostTenCallsAndTheModelReadsWhyTheOthersDidNot) {
    std::vector<AssistantCall> calls;
    for (int i = 1; i <= 12; ++i) calls.push_back(Call("c" + std::to_string(i), "read_monitor"));
    provider->Then(Calls(calls));
    provider->Then(Answer("done"));

    Ask("Read them all.");

    EXPECT_EQ(log->Calls.size(), AssistantViewModel::CallLimit);
    ASSERT_EQ(model->Messages()->count(), 14);
    EXPECT_EQ(Std(Entry(10)->Result()), "result of read_monitor");
    EXPECT_EQ(Std(Entry(10)->Note()), "");
    for (const int row : {11, 12}) {
        EXPECT_EQ(Std(Entry(row)->Result()), NotRunResult);
        EXPECT_EQ(Std(Entry(row)->Note()), "Not run.");
    }
    EXPECT_EQ(Std(Entry(13)->Text()), "done");
    EXPECT_EQ(provider->Requests().size(), 2u);
    // The conversation the next request carries holds the sentence as those calls' results.
    const std::optional<AssistantMessage> twelfth = ResultOf(model->History(), "c12");
    ASSERT_TRUE(twelfth);
    EXPECT_EQ(twelfth->Text, NotRunResult);
}

TEST_F(AssistantViewModelTest, AnActionThatChangesSomethingWaitsAndRunsWhenTheUserSaysRun) {
    provider->Then(Calls({Call("c1", "restart_monitor")}));
    provider->Then(Answer("Restarted."));
    Send("Restart web.");
    Pending();
    AssistantMessageViewModel* pending = model->Pending();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(pending->IsPending());
    EXPECT_TRUE(log->Calls.empty());
    EXPECT_TRUE(model->IsBusy());

    pending->RunCommand()->execute();
    Settled();

    ASSERT_EQ(log->Calls.size(), 1u);
    EXPECT_EQ(Std(pending->Result()), "result of restart_monitor");
    EXPECT_FALSE(pending->IsPending());
    EXPECT_EQ(model->Pending(), nullptr);
    EXPECT_EQ(Std(Entry(2)->Text()), "Restarted.");
}

TEST_F(AssistantViewModelTest, ASkippedActionDoesNotRunAndTheModelIsTold) {
    provider->Then(Calls({Call("c1", "restart_monitor")}));
    provider->Then(Answer("Left alone."));
    Send("Restart web.");
    Pending();
    AssistantMessageViewModel* pending = model->Pending();
    ASSERT_NE(pending, nullptr);

    pending->SkipCommand()->execute();
    Settled();

    EXPECT_TRUE(log->Calls.empty());
    EXPECT_EQ(Std(pending->Result()), "The user said no, so this did not run.");
    EXPECT_EQ(Std(pending->Note()), "Skipped.");
    const auto requests = provider->Requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_TRUE(ResultOf(requests[1], "c1"));
    EXPECT_EQ(ResultOf(requests[1], "c1")->Text, "The user said no, so this did not run.");
}

TEST_F(AssistantViewModelTest, SendWhileAnActionWaitsSkipsItWithTheTypedWordsButNotWithBlankText) {
    provider->Then(Calls({Call("c1", "restart_monitor")}));
    provider->Then(Answer("Left alone."));
    Send("Restart web.");
    Pending();
    AssistantMessageViewModel* pending = model->Pending();
    ASSERT_NE(pending, nullptr);

    model->SetInput("   ");
    EXPECT_FALSE(model->SendCommand()->canExecute());
    model->SendCommand()->execute();
    ProcessEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(model->Pending(), pending);

    model->SetInput("  not now  ");
    ASSERT_TRUE(model->SendCommand()->canExecute());
    model->SendCommand()->execute();
    Settled();

    EXPECT_TRUE(log->Calls.empty());
    EXPECT_EQ(Std(model->Input()), "");
    EXPECT_EQ(Std(pending->Result()), "The user did not run this and said: not now");
    EXPECT_EQ(Std(pending->Note()), "Skipped. You said: not now");
    EXPECT_EQ(provider->Requests().size(), 2u);
}

TEST_F(AssistantViewModelTest, AFailedQuestionLeavesTheConversationAsItWasWithItsQuestionAndImagesBack) {
    provider->Then(Answer("hi"));
    Ask("hello");
    const std::vector<QObject*> before = Entries();
    ASSERT_TRUE(model->AddImage("image/png", PngBytes));
    const assistant::AssistantImage image = static_cast<AssistantImageViewModel*>(model->Attached()->at(0))->Image();
    provider->Then(Calls({Call("c1", "read_monitor")}));
    provider->Then(Step{.Pieces = {}, .Reply = {}, .Failure = "The Anthropic key was refused.", .Hang = false});

    Ask("And now?");

    EXPECT_EQ(ErrorLine(), "The Anthropic key was refused.");
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Std(model->Input()), "And now?");
    ASSERT_EQ(model->Attached()->count(), 1);
    EXPECT_EQ(static_cast<AssistantImageViewModel*>(model->Attached()->at(0))->Image(), image);
    EXPECT_TRUE(model->HasAttached());
    EXPECT_EQ(log->Calls.size(), 1u) << "what the actions did is not undone";
}

TEST_F(AssistantViewModelTest, StoppingDuringARequestRestoresTheConversationAndSaysStopped) {
    provider->Then(Step{.Pieces = {"Half of"}, .Reply = {}, .Failure = std::nullopt, .Hang = true});
    Send("Explain.");
    AssistantMessageViewModel* answer = Entry(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return answer->Text() == "Half of"; }));
    ASSERT_TRUE(model->AskCancelCommand()->canExecute());

    model->AskCancelCommand()->execute();
    Settled();

    EXPECT_EQ(ErrorLine(), "Stopped.");
    EXPECT_TRUE(model->IsEmpty());
    EXPECT_EQ(Std(model->Input()), "Explain.");
    EXPECT_FALSE(model->IsBusy());
}

TEST_F(AssistantViewModelTest, StoppingDuringADecisionOrAnActionRestoresTheConversation) {
    provider->Then(Calls({Call("c1", "restart_monitor")}));
    Send("Restart web.");
    Pending();
    model->AskCancelCommand()->execute();
    Settled();
    EXPECT_EQ(ErrorLine(), "Stopped.");
    EXPECT_EQ(model->Pending(), nullptr);
    EXPECT_TRUE(model->IsEmpty());
    EXPECT_EQ(Std(model->Input()), "Restart web.");

    provider->Then(Calls({Call("c2", "slow")}));
    Send("Take your time.");
    ASSERT_TRUE(ProcessEventsUntil([&] { return log->Calls.size() == 1; }));
    model->AskCancelCommand()->execute();
    Settled();
    EXPECT_EQ(ErrorLine(), "Stopped.");
    EXPECT_TRUE(model->IsEmpty());
    EXPECT_EQ(Std(model->Input()), "Take your time.");
}

TEST_F(AssistantViewModelTest, StopEndsTheWaitForAnActionThatDoesNotHearIt) {
    Ask("Hello.");
    ASSERT_EQ(model->Messages()->count(), 2);
    provider->Then(Calls({Call("c1", "deaf")}));
    Send("Wait for it.");
    ASSERT_TRUE(ProcessEventsUntil([&] { return log->Calls.size() == 1; }));
    ASSERT_TRUE(model->AskCancelCommand()->canExecute());

    model->AskCancelCommand()->execute();
    Settled();

    EXPECT_EQ(ErrorLine(), "Stopped.");
    EXPECT_FALSE(model->IsBusy());
    EXPECT_EQ(model->Messages()->count(), 2) << "the stopped question stayed in the conversation";
    EXPECT_EQ(Std(model->Input()), "Wait for it.");
    EXPECT_TRUE(model->SendCommand()->canExecute());
    EXPECT_TRUE(model->ClearCommand()->canExecute());

    // The action runs on to its end unheard: its result reaches nothing.
    log->DeafReleased = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return log->DeafEnded; }));
    static_cast<void>(ProcessEventsUntil([] { return false; }, 100ms));
    EXPECT_EQ(model->Messages()->count(), 2);
    EXPECT_EQ(ErrorLine(), "Stopped.");
}

TEST_F(AssistantViewModelTest, ASecondQuestionCarriesTheFirstAsQuestionActionResultAndAnswer) {
    provider->Then(Calls({Call("c1", "read_monitor", R"({"monitor":"web"})")}, "Let me look."));
    provider->Then(Answer("web is up."));
    Ask("Is web up?");
    const auto first = provider->Requests();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].front().Text, "Is web up?") << "a round of actions still carries the question";
    EXPECT_NE(first[1].back().Text.find(assistant::AssistantService::CarryOnTask), std::string::npos);

    const std::vector<AssistantMessage> history = model->History();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0], (AssistantMessage{AssistantRole::User, "Is web up?", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(history[1], (AssistantMessage{AssistantRole::Action, "Let me look.", "c1", "read_monitor",
                                            R"({"monitor":"web"})", std::nullopt}));
    EXPECT_EQ(history[2], (AssistantMessage{AssistantRole::Result, "result of read_monitor", "c1", std::nullopt,
                                            std::nullopt, std::nullopt}));
    EXPECT_EQ(history[3], (AssistantMessage{AssistantRole::Assistant, "web is up.", std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt}));

    provider->Then(Answer("You're welcome."));
    Ask("Thanks.");
    const std::vector<AssistantMessage> sent = provider->Requests().back();
    ASSERT_EQ(sent.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].Role, history[i].Role);
        EXPECT_EQ(sent[i].Text, history[i].Text);
    }
    EXPECT_NE(sent[4].Text.find("Thanks."), std::string::npos);
}

TEST_F(AssistantViewModelTest, TheWordsWithCallsShowOnlyWithTheFirstCallOfTheFirstRound) {
    provider->Then(Calls({Call("a", "read_monitor"), Call("b", "read_monitor")}, "Looking."));
    provider->Then(Calls({Call("c", "read_monitor")}, "More."));
    provider->Then(Answer("Done."));

    Ask("Check.");

    ASSERT_EQ(model->Messages()->count(), 5);
    EXPECT_EQ(Std(Entry(1)->Text()), "Looking.");
    EXPECT_EQ(Std(Entry(2)->Text()), "");
    EXPECT_EQ(Std(Entry(3)->Text()), "");
    EXPECT_TRUE(Entry(4)->IsAnswer());
    EXPECT_EQ(Std(Entry(4)->Text()), "Done.");
}

TEST_F(AssistantViewModelTest, UnknownAndFailingActionsAreAnsweredAndTheRoundGoesOn) {
    provider->Then(Calls({Call("a", "nope"), Call("b", "broken")}));
    provider->Then(Answer("Sorry."));

    Ask("Try.");

    EXPECT_EQ(Std(Entry(1)->Result()), "There is no action called nope.");
    EXPECT_EQ(Std(Entry(1)->Note()), "");
    EXPECT_EQ(Std(Entry(2)->Result()), "The action failed: The monitor is gone.");
    EXPECT_EQ(Std(Entry(2)->Note()), "Failed.");
    EXPECT_EQ(Std(Entry(3)->Text()), "Sorry.");
    EXPECT_EQ(ErrorLine(), "");
}

TEST_F(AssistantViewModelTest, ARefusedOrCutAnswerSaysSoUnderIt) {
    Step refused = Answer("");
    refused.Reply.Model = "claude-x";
    refused.Reply.Refused = true;
    provider->Then(refused);
    Ask("Something bad.");
    EXPECT_EQ(Std(Entry(1)->Note()), "claude-x would not answer this.");

    Step cut = Answer("The first half");
    cut.Reply.StopReason = "max_tokens";
    provider->Then(cut);
    Ask("Something long.");
    EXPECT_EQ(Std(Entry(3)->Note()), "Cut short at the model's limit. Ask for the rest.");
}

TEST_F(AssistantViewModelTest, TheAnswerStreamsInOrderAtMostOncePerFrameAndTheReplyReplacesIt) {
    Step streamed = Answer("The whole answer.");
    std::string joined;
    for (int i = 0; i < 4000; ++i) {
        streamed.Pieces.push_back("piece " + std::to_string(i) + "\n");
        joined += streamed.Pieces.back();
    }
    provider->Then(streamed);
    Send("Stream.");
    AssistantMessageViewModel* answer = Entry(1);
    std::vector<std::string> shown;
    QObject::connect(answer, &AssistantMessageViewModel::textChanged, [&] { shown.push_back(Std(answer->Text())); });
    Settled();

    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back(), "The whole answer.");
    std::size_t length = 0;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_EQ(joined.compare(0, shown[i].size(), shown[i]), 0) << "update " << i << " is not the start of the stream";
        EXPECT_GT(shown[i].size(), length);
        length = shown[i].size();
    }
    // One update per piece would be 4,000 of them.
    EXPECT_LT(shown.size(), 400u);
}

TEST_F(AssistantViewModelTest, AQuestionOfImagesAloneAsksWhatTheyShowAndSendsThemOnlyOnce) {
    ASSERT_TRUE(model->AddImage("image/png", PngBytes));
    EXPECT_TRUE(model->SendCommand()->canExecute());
    provider->Then(Calls({Call("c1", "read_monitor")}));
    provider->Then(Answer("A chart."));

    Ask("");

    EXPECT_EQ(Std(Entry(0)->Text()), "What does this show?");
    EXPECT_TRUE(Entry(0)->HasImages());
    EXPECT_FALSE(model->HasAttached());
    const auto requests = provider->Requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_TRUE(requests[0].back().Images);
    EXPECT_EQ(requests[0].back().Images->size(), 1u);
    EXPECT_NE(requests[0].back().Text.find("What does this show?"), std::string::npos);
    EXPECT_FALSE(requests[1].back().Images);
}

TEST_F(AssistantViewModelTest, AnImageTheRulesRefuseIsNotAttachedAndTheErrorSaysWhy) {
    EXPECT_FALSE(model->AddImage("image/bmp", PngBytes));
    EXPECT_EQ(ErrorLine(), "An image must be a PNG, JPEG, GIF or WebP, not image/bmp.");
    EXPECT_FALSE(model->HasAttached());

    for (int i = 0; i < 4; ++i) ASSERT_TRUE(model->AddImage("image/png", PngBytes));
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_FALSE(model->AddImage("image/png", PngBytes));
    EXPECT_EQ(ErrorLine(), "A question can carry up to 4 images; this one has 5.");
    EXPECT_EQ(model->Attached()->count(), 4);

    model->RemoveImageCommand()->execute(QVariant::fromValue(model->Attached()->at(1)));
    EXPECT_EQ(model->Attached()->count(), 3);
}

TEST_F(AssistantViewModelTest, CopyCopiesAnEntrysTextOrAnActionsResultOnly) {
    provider->Then(Calls({Call("c1", "read_monitor")}));
    provider->Then(Answer("Answer."));
    Ask("Question?");

    model->CopyCommand()->execute(QVariant::fromValue<QObject*>(Entry(0)));
    model->CopyCommand()->execute(QVariant::fromValue<QObject*>(Entry(1)));
    model->CopyCommand()->execute(QVariant::fromValue<QObject*>(Entry(2)));
    model->CopyTextCommand()->execute(QVariant(QString("SELECT 1;")));
    model->CopyTextCommand()->execute(QVariant(QString()));
    EXPECT_EQ(copied, (std::vector<std::string>{"Question?", "result of read_monitor", "Answer.", "SELECT 1;"}));

    model->SetCopyAction({});
    model->Copy(Entry(2));
    model->CopyText("more");
    EXPECT_EQ(copied.size(), 4u);
}

TEST_F(AssistantViewModelTest, RefreshFollowsTheSavedSettingsAndKey) {
    ASSERT_TRUE(secrets->Remove(assistant::AssistantSecrets::Key(AssistantProvider::Anthropic)));
    Await(model->RefreshAsync());
    EXPECT_FALSE(model->IsSetUp());
    EXPECT_EQ(Std(model->Using()), "Anthropic, claude-test");

    std::filesystem::remove(folder.Path() / "assistant.json");
    Await(model->RefreshAsync());
    EXPECT_EQ(Std(model->Using()), "");
}

TEST_F(AssistantViewModelTest, ClearEmptiesTheConversationOnlyWhenIdle) {
    EXPECT_FALSE(model->ClearCommand()->canExecute());
    provider->Then(Answer("hi"));
    Ask("hello");
    ASSERT_TRUE(model->ClearCommand()->canExecute());

    model->ClearCommand()->execute();

    EXPECT_TRUE(model->IsEmpty());
    EXPECT_FALSE(model->ClearCommand()->canExecute());
}

}  // namespace
}  // namespace wrenhold::desktop
