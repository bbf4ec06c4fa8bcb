// A streamed answer of 200 KB in 4,000 text events from the fake provider over HTTPS on loopback,
// sent in 100 bursts of 40 events a few milliseconds apart, read by the Anthropic and the OpenAI
// provider. For each run it measures the time from the last byte the server sent to the last piece
// of text handed on (the goal: within 5 ms plus 10% of the stream's own length, from its first byte
// to its last), and prints min / median / max. Then it streams answers 10 and 100 times as long and
// prints the process's peak memory after each: a reader that kept the whole body would grow with it.
// Built with the project, run by hand:
//   build/desktop/tests/bench/assistant_stream_bench
#include "FakeProvider.h"

#include "assistant/providers/AnthropicProvider.h"
#include "assistant/providers/OpenAIProvider.h"
#include "assistant/providers/ProviderHttp.h"
#include "core/runtime/Runtime.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using wrenhold::assistant::AssistantMessage;
using wrenhold::assistant::AssistantProvider;
using wrenhold::assistant::AssistantRole;
using wrenhold::assistant::AssistantSettings;
using wrenhold::assistant::IAssistantProvider;
using wrenhold::assistant::testing::FakeProvider;
using wrenhold::assistant::testing::ScriptedAnswer;
using Clock = std::chrono::steady_clock;

constexpr int Events = 4000;
constexpr int Bursts = 100;
constexpr std::size_t TextBytes = 50;  // 4,000 events of 50 bytes of text: 200 KB of answer

std::string Event(AssistantProvider which, int number) {
    std::string text = fmt::format("{:05} ", number);
    text.resize(TextBytes, 'x');
    if (which == AssistantProvider::Anthropic) {
        return fmt::format("event: content_block_delta\ndata: {{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{{\"type\":"
                           "\"text_delta\",\"text\":\"{}\"}}}}\n\n",
                           text);
    }
    return fmt::format("data: {{\"choices\":[{{\"index\":0,\"delta\":{{\"content\":\"{}\"}}}}]}}\n\n", text);
}

ScriptedAnswer Stream(AssistantProvider which, int events, std::chrono::milliseconds gap) {
    ScriptedAnswer answer;
    const int perBurst = std::max(1, events / Bursts);
    for (int at = 0; at < events; at += perBurst) {
        std::string burst;
        for (int i = at; i < std::min(events, at + perBurst); ++i) burst += Event(which, i);
        answer.Pieces.push_back({std::move(burst), gap});
    }
    return answer;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Run {
    double LagMs;
    double StreamMs;
    std::size_t Bytes;
};

Run Once(wrenhold::core::Runtime& runtime, FakeProvider& fake, AssistantProvider which, ScriptedAnswer answer) {
    const bool anthropic = which == AssistantProvider::Anthropic;
    fake.Script("POST", anthropic ? "/v1/messages" : "/v1/chat/completions", std::move(answer));
    std::unique_ptr<IAssistantProvider> provider;
    if (anthropic) {
        provider = std::make_unique<wrenhold::assistant::providers::AnthropicProvider>();
    } else {
        provider = std::make_unique<wrenhold::assistant::providers::OpenAIProvider>();
    }
    Clock::time_point lastPiece;
    std::size_t bytes = 0;
    const auto sink = [&](std::string piece) -> boost::asio::awaitable<void> {
        bytes += piece.size();
        lastPiece = Clock::now();
        co_return;
    };
    (void)runtime.RunSync(provider->AskAsync(AssistantSettings{which, fake.BaseAddress(), anthropic ? "claude-opus-4-1" : "gpt-5"},
                                             "sk-bench", "system",
                                             {AssistantMessage{AssistantRole::User, "go", {}, {}, {}, {}}}, {}, sink, {}));
    const FakeProvider::BodyTimes sent = fake.LastBodyTimes();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    return Run{ms(lastPiece - sent.Last), ms(sent.Last - sent.First), bytes};
}

}  // namespace

int main() {
    FakeProvider fake;
    wrenhold::assistant::providers::ProviderHttp::UseClient(fake.TrustingClient(), 60s);
    wrenhold::core::Runtime runtime;
    constexpr int Rounds = 15;
    for (const AssistantProvider which : {AssistantProvider::Anthropic, AssistantProvider::OpenAI}) {
        std::vector<Run> runs;
        for (int round = 0; round < Rounds; ++round) runs.push_back(Once(runtime, fake, which, Stream(which, Events, 3ms)));
        std::vector<double> lags;
        std::vector<double> goals;
        for (const Run& run : runs) {
            lags.push_back(run.LagMs);
            goals.push_back(5.0 + 0.1 * run.StreamMs);
        }
        std::sort(lags.begin(), lags.end());
        std::sort(goals.begin(), goals.end());
        std::printf("%s: %d events, %zu bytes of text; last byte sent to last piece handed on: min %.2f / median %.2f / max %.2f ms; "
                    "goal (5 ms + 10%% of the stream) min %.1f / median %.1f ms\n",
                    AssistantSettings::NameOf(which).c_str(), Events, runs.front().Bytes, lags.front(), lags[lags.size() / 2],
                    lags.back(), goals.front(), goals[goals.size() / 2]);
    }
    // The reply holds the answer's text, so memory may grow with the text, never with the body around it.
    // The fake provider sends one burst again and again, so that the server holds no long body itself.
    const long before = PeakKilobytes();
    for (const std::size_t times : {std::size_t{40}, std::size_t{400}, std::size_t{3900}}) {
        ScriptedAnswer answer = Stream(AssistantProvider::Anthropic, Events, 0ms);
        answer.Pieces.resize(1);  // one burst of 40 events
        answer.Pieces.front().Times = times;
        const std::size_t body = answer.Pieces.front().Bytes.size() * times;
        const Run run = Once(runtime, fake, AssistantProvider::Anthropic, std::move(answer));
        std::printf("Anthropic stream of %zu KB (%zu KB of text): peak memory %ld KB, %+ld KB over the start\n", body / 1024,
                    run.Bytes / 1024, PeakKilobytes(), PeakKilobytes() - before);
    }
    wrenhold::assistant::providers::ProviderHttp::UseClient(std::make_shared<wrenhold::core::http::HttpClient>(),
                                                           wrenhold::assistant::providers::ProviderHttp::Timeout);
    return 0;
}
