#include "screens/ScriptedAssistant.h"

#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/IAssistantProvider.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "program/RunningProgram.h"
#include "support/MemorySecretStore.h"

#include <QString>

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::testing {
namespace {

using assistant::AssistantAction;
using assistant::AssistantCall;
using assistant::AssistantReply;

constexpr const char* Question = "Why is Orders API failing, and what should I look at first?";

constexpr const char* FirstAnswer =
    "Orders API answers **503 Service Unavailable** on every check since 09:12, while Shop and "
    "Checkout on the same server are fine, so the web server is up and the API's own service is "
    "the likely cause. On the server, look at the service first:\n"
    "\n"
    "```sh\n"
    "systemctl status orders-api\n"
    "journalctl -u orders-api --since \"-1h\" | tail -n 50\n"
    "```\n"
    "\n"
    "Let me read its latest checks to see when it started.";

constexpr const char* SecondAnswer =
    "The first failure was at 09:12 and none has passed since. Once you have restarted the "
    "service, I can check the monitor again to confirm it is back.";

constexpr const char* HistoryResult =
    "Orders API: 5 newest checks\n"
    "09:41 Failed: 503 Service Unavailable (84 ms)\n"
    "09:36 Failed: 503 Service Unavailable (91 ms)\n"
    "09:31 Failed: 503 Service Unavailable (77 ms)\n"
    "09:26 Failed: 503 Service Unavailable (88 ms)\n"
    "09:21 Failed: 503 Service Unavailable (80 ms)";

std::vector<AssistantAction> Offered() {
    return {{.Name = "read_history",
             .Description = "Reads the newest checks of a monitor.",
             .Parameters = R"({"type":"object","properties":{"monitor":{"type":"string"},)"
                           R"("count":{"type":"integer"}},"required":["monitor"]})",
             .Changes = false},
            {.Name = "check_monitor",
             .Description = "Checks a monitor now.",
             .Parameters = R"({"type":"object","properties":{"monitor":{"type":"string"}},"required":["monitor"]})",
             .Changes = true}};
}

// Answers each request of one question in turn, streaming the text in small pieces as a provider does.
class ScriptProvider final : public assistant::IAssistantProvider {
public:
    boost::asio::awaitable<AssistantReply> AskAsync(assistant::AssistantSettings settings, std::string /*key*/,
                                                    std::string /*system*/,
                                                    std::vector<assistant::AssistantMessage> /*messages*/,
                                                    std::vector<AssistantAction> /*actions*/,
                                                    assistant::AssistantTextSink onText,
                                                    core::CancelToken /*token*/) override {
        const bool first = requests_++ == 0;
        AssistantReply reply{.Text = first ? FirstAnswer : SecondAnswer,
                             .Model = settings.Model,
                             .InputTokens = 0,
                             .OutputTokens = 0,
                             .StopReason = "tool_use",
                             .Refused = false,
                             .Calls = std::vector<AssistantCall>{
                                 first ? AssistantCall{.Id = "call-1",
                                                       .Name = "read_history",
                                                       .Arguments = R"({"monitor":"Orders API","count":5})"}
                                       : AssistantCall{.Id = "call-2",
                                                       .Name = "check_monitor",
                                                       .Arguments = R"({"monitor":"Orders API"})"}}};
        if (onText) {
            constexpr std::size_t Piece = 24;
            for (std::size_t at = 0; at < reply.Text.size(); at += Piece) co_await onText(reply.Text.substr(at, Piece));
        }
        co_return reply;
    }

    boost::asio::awaitable<std::vector<assistant::AssistantModel>> ListModelsAsync(
        assistant::AssistantSettings /*settings*/, std::string /*key*/, core::CancelToken /*token*/) override {
        co_return std::vector<assistant::AssistantModel>{
            {.Id = std::string(assistant::AssistantSettings::DefaultAnthropicModel), .Name = "Opus", .Released = {}}};
    }

private:
    std::atomic<int> requests_ = 0;
};

}  // namespace

ScriptedAssistant::ScriptedAssistant() {
    auto secrets = std::make_shared<MemorySecretStore>();
    assistant::AssistantSettingsStore settings(folder_.Path() / "assistant.json");
    settings.Save({.Provider = assistant::AssistantProvider::Anthropic,
                   .Endpoint = std::nullopt,
                   .Model = std::string(assistant::AssistantSettings::DefaultAnthropicModel)});
    assistant::AssistantSecrets keys(secrets);
    keys.Set(assistant::AssistantProvider::Anthropic, "sk-screens-not-a-real-key");
    service_ = std::make_shared<assistant::AssistantService>(std::make_shared<ScriptProvider>(), std::move(settings),
                                                             std::move(keys));
    model_ = std::make_unique<desktop::AssistantViewModel>(
        runtime_, service_,
        [] {
            assistant::AssistantContext context;
            context.Tool = "Wrenhold Ondrel";
            return context;
        },
        desktop::AssistantViewModel::CopyFunction{},
        desktop::AssistantActions{.Offered = Offered(),
                                  .Run = [](AssistantCall call, core::CancelToken) -> QCoro::Task<QString> {
                                      co_return call.Name == "read_history"
                                          ? QString::fromUtf8(HistoryResult)
                                          : QStringLiteral("Orders API: Failed: 503 Service Unavailable (79 ms)");
                                  }});
}

ScriptedAssistant::~ScriptedAssistant() = default;

void ScriptedAssistant::AskUntilDecision() {
    RunningProgram::WaitFor([this] { return model_->IsSetUp(); }, "the assistant to read its settings");
    model_->SetInput(QString::fromUtf8(Question));
    model_->SendCommand()->execute();
    RunningProgram::WaitFor([this] { return model_->Pending() != nullptr || !model_->Error().isNull(); },
                            "the assistant's decision on checking the monitor");
    if (!model_->Error().isNull()) {
        throw std::runtime_error("The scripted question failed: " + model_->Error().toStdString());
    }
}

}  // namespace wrenhold::testing
