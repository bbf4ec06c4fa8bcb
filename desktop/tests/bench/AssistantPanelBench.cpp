// The assistant panel under a long answer and a long conversation, beside the program's main window
// (both offscreen, drawn by the same Qt thread, as a user's dock and window are):
//
// - streaming: a question whose answer, 200 KB of prose with a code block every few paragraphs,
//   arrives from a provider in the test process in 4,000 pieces, one every millisecond. Measured:
//   the longest gap between two turns of the Qt thread's loop and between two frames (FrameGapProbe)
//   while it streams, and how long after the last piece the first frame came that shows it (the
//   text shown lags the last event by that much);
// - scrolling: a conversation of 200 entries (questions and answers of a few paragraphs, some with
//   code) scrolled from the top to the bottom in steps of 120 pixels, one step per frame. Measured:
//   the longest loop gap and frame gap.
//
// - long answers: answers of 0.2, 1 and 4 MB of the same prose and code, streamed in pieces of 1 KB,
//   one every millisecond (about 1 MB a second, as a fast endpoint sends). Measured: how long after
//   the last piece the answer was shown, the longest loop gap, and the whole question's time and the
//   Qt thread's processor time per MB of answer: a hand-over that costs what it adds keeps those
//   figures flat as the answer grows, where one that lays out the whole answer again makes them grow
//   with the answer. The processor time is what decides how far the chat falls behind on a loaded
//   machine, where the Qt thread gets only a share of a core.
//
// Prints min / median / max over the rounds. The verdict reads the medians against the targets: no
// loop gap over 50 ms, and the answer shown within one frame (17 ms) of its last piece.
// Built with the project, run by hand:
//   build/desktop/tests/bench/assistant_panel_bench [--rounds N] [--pieces 4000] [--entries 200]
//                                                   [--long-rounds N] [--long-max-mb 4]
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/IAssistantProvider.h"
#include "bench/BenchFigures.h"
#include "bench/FrameGapProbe.h"
#include "common/Commands/AsyncCommand.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "core/runtime/Runtime.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

using namespace wrenhold;
using namespace wrenhold::testing;
using namespace std::chrono_literals;

constexpr double GapTargetMs = 50;
constexpr double LagTargetMs = 17;
constexpr std::size_t AnswerBytes = 200'000;

struct Options {
    int Rounds = 5;
    int Pieces = 4000;
    int Entries = 200;
    int LongRounds = 3;
    // Long answers above this many MB are left out.
    int LongMaxMb = 4;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(fmt::format("Give a value after {}.", name));
        const std::string_view value = argv[++i];
        if (name == "--rounds") {
            options.Rounds = PositiveNumber(value, "The number of rounds");
        } else if (name == "--pieces") {
            options.Pieces = PositiveNumber(value, "The number of pieces");
        } else if (name == "--entries") {
            options.Entries = PositiveNumber(value, "The number of entries");
        } else if (name == "--long-rounds") {
            options.LongRounds = PositiveNumber(value, "The number of rounds of long answers");
        } else if (name == "--long-max-mb") {
            options.LongMaxMb = PositiveNumber(value, "The longest answer in MB");
        } else {
            throw std::invalid_argument(fmt::format(
                "Use --rounds N, --pieces N, --entries N, --long-rounds N and --long-max-mb N; \"{} {}\" is none "
                "of them.",
                name, value));
        }
    }
    return options;
}

// Prose of the answer: paragraphs of words with a command between backticks now and then, and a
// fenced code block after every fourth paragraph, to the length asked.
std::string AnswerText(std::size_t length) {
    std::string text;
    int paragraph = 0;
    while (text.size() < length) {
        text += fmt::format("Paragraph {} looks at the monitor's checks: the host answered in time, the "
                            "`ping -c 4 host-{}` line shows no loss, and the alert stayed quiet. ",
                            paragraph, paragraph);
        text += "The service kept its state through the night, and nothing in the history says otherwise.\n\n";
        if (++paragraph % 4 == 0) {
            text += "```sql\nSELECT name, state FROM monitors\nWHERE state <> 'ok';\n```\n\n";
        }
    }
    text.resize(length);
    return text;
}

// A provider in the process that streams the scripted text in pieces, one every `every`.
class PacedProvider final : public assistant::IAssistantProvider {
public:
    PacedProvider(std::vector<std::string> pieces, std::chrono::microseconds every)
        : pieces_(std::move(pieces)), every_(every) {}

    boost::asio::awaitable<assistant::AssistantReply> AskAsync(assistant::AssistantSettings, std::string, std::string,
                                                               std::vector<assistant::AssistantMessage>,
                                                               std::vector<assistant::AssistantAction>,
                                                               assistant::AssistantTextSink onText,
                                                               core::CancelToken) override {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
        std::string text;
        for (const std::string& piece : pieces_) {
            timer.expires_after(every_);
            co_await timer.async_wait(boost::asio::use_awaitable);
            if (onText) co_await onText(piece);
            text += piece;
        }
        lastByte_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        co_return assistant::AssistantReply{text, "model-1", 1, 1, "end_turn", false, std::nullopt};
    }

    // When the last piece was sent.
    [[nodiscard]] std::chrono::steady_clock::time_point LastByte() const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastByte_.load()));
    }

    boost::asio::awaitable<std::vector<assistant::AssistantModel>> ListModelsAsync(assistant::AssistantSettings,
                                                                                   std::string,
                                                                                   core::CancelToken) override {
        co_return std::vector<assistant::AssistantModel>{};
    }

private:
    std::vector<std::string> pieces_;
    std::chrono::microseconds every_;
    std::atomic<std::chrono::steady_clock::rep> lastByte_{0};
};

struct Round {
    double TickGap = 0;
    double FrameGap = 0;
    double Lag = 0;
    double Took = 0;
    // From the provider's last piece to the frame that shows the whole answer.
    double AfterLastByte = 0;
    // The processor time the Qt thread used from the question to that frame.
    double Busy = 0;
};

// The processor time the calling thread has used.
FrameGapProbe::Milliseconds ThreadTime() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) throw std::runtime_error("The thread's time could not be read.");
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Processes events until the window has drawn nothing for a while.
void Settle(QQuickWindow& window) {
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection drawn =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&sinceFrame] { sinceFrame.restart(); });
    RunningProgram::WaitFor([&] { return sinceFrame.elapsed() >= 250; }, "the window to stop drawing",
                            std::chrono::minutes(1));
    QObject::disconnect(drawn);
}

// A chat over the provider, with settings and a key of its own so that it can ask.
class Chat {
public:
    explicit Chat(std::shared_ptr<assistant::IAssistantProvider> provider) {
        auto secrets = std::make_shared<MemorySecretStore>();
        assistant::AssistantSettingsStore settings(folder_.Path() / "assistant.json");
        (void)settings.Save(
            assistant::AssistantSettings{assistant::AssistantProvider::Anthropic, std::nullopt, "model-1"});
        secrets->Set(assistant::AssistantSecrets::Key(assistant::AssistantProvider::Anthropic), "sk-bench");
        auto service = std::make_shared<assistant::AssistantService>(std::move(provider), std::move(settings),
                                                                           assistant::AssistantSecrets(secrets));
        model_ = std::make_unique<desktop::AssistantViewModel>(
            runtime_, std::move(service), [] {
                assistant::AssistantContext context;
                context.Tool = "Wrenhold";
                return context;
            });
    }

    [[nodiscard]] desktop::AssistantViewModel& Model() const { return *model_; }

private:
    TempFolder folder_;
    core::Runtime runtime_;
    std::unique_ptr<desktop::AssistantViewModel> model_;
};

// A window beside the main window with the panel over the chat, made by the program's engine.
class PanelWindow {
public:
    PanelWindow(QQmlApplicationEngine& engine, desktop::AssistantViewModel& model)
        : component_(&engine) {
        component_.setData(
            "import QtQuick\nimport QtQuick.Controls\nimport Wrenhold.Common\n"
            "ApplicationWindow { width: 480; height: 900; visible: true\n"
            "  AssistantPanel { objectName: \"Panel\"; anchors.fill: parent } }\n",
            QUrl(QStringLiteral("qrc:/bench/AssistantPanelWindow.qml")));
        window_.reset(qobject_cast<QQuickWindow*>(component_.create()));
        if (!window_) throw std::runtime_error("The panel's window could not be made: " +
                                               component_.errorString().toStdString());
        Item(QStringLiteral("Panel")).setProperty("assistant", QVariant::fromValue(&model));
        RunningProgram::WaitFor([&] { return window_->isExposed(); }, "the panel's window to show");
    }

    [[nodiscard]] QQuickWindow& Window() const { return *window_; }
    [[nodiscard]] QQuickItem& Item(const QString& name) const {
        const QList<QQuickItem*> items = RunningProgram::Items(*window_->contentItem(), name);
        if (items.size() != 1) throw std::runtime_error("The panel's window has no one " + name.toStdString() + ".");
        return *items.front();
    }

private:
    QQmlComponent component_;
    std::unique_ptr<QQuickWindow> window_;
};

// The answer cut into pieces of that size.
std::vector<std::string> Pieces(const std::string& answer, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < answer.size(); at += size) pieces.push_back(answer.substr(at, size));
    return pieces;
}

// One question whose answer streams in the pieces, one every `every`.
Round StreamOnce(QQmlApplicationEngine& engine, std::vector<std::string> pieces, std::chrono::microseconds every) {
    const auto provider = std::make_shared<PacedProvider>(std::move(pieces), every);
    Chat chat(provider);
    PanelWindow panel(engine, chat.Model());
    Settle(panel.Window());

    desktop::AssistantViewModel& model = chat.Model();
    model.SetInput(QStringLiteral("What does the history say?"));
    FrameGapProbe probe(panel.Window());
    // When the answer's text last changed, and the first frame after that.
    std::optional<FrameGapProbe::Milliseconds> lastPiece;
    std::optional<FrameGapProbe::Milliseconds> shown;
    QMetaObject::Connection textWatch;
    const QMetaObject::Connection rows =
        QObject::connect(model.Messages(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int) {
            auto* entry = qobject_cast<desktop::AssistantMessageViewModel*>(model.Messages()->at(first));
            if (entry == nullptr || !entry->IsAnswer()) return;
            textWatch = QObject::connect(entry, &desktop::AssistantMessageViewModel::textChanged, [&] {
                lastPiece = probe.Now();
                shown.reset();
            });
        });
    const QMetaObject::Connection frames = QObject::connect(&panel.Window(), &QQuickWindow::frameSwapped, [&] {
        if (lastPiece && !shown) shown = probe.Now();
    });
    probe.Start();
    const FrameGapProbe::Milliseconds started = probe.Now();
    const auto startedAt = std::chrono::steady_clock::now();
    const FrameGapProbe::Milliseconds busyBefore = ThreadTime();
    model.SendCommand()->execute();
    RunningProgram::WaitFor([&] { return !model.IsBusy(); }, "the answer to end", std::chrono::minutes(20));
    RunningProgram::WaitFor([&] { return shown.has_value(); }, "the answer to be drawn");
    const FrameGapProbe::Milliseconds busy = ThreadTime() - busyBefore;
    probe.Stop();
    QObject::disconnect(rows);
    QObject::disconnect(textWatch);
    QObject::disconnect(frames);
    if (model.Messages()->count() != 2 || !model.Error().isEmpty()) {
        throw std::runtime_error("The question did not end in an answer: " + model.Error().toStdString());
    }
    const FrameGapProbe::Milliseconds lastByte = started + (provider->LastByte() - startedAt);
    return {probe.LongestTickGap().count(), probe.LongestFrameGap().count(), (*shown - *lastPiece).count(),
            lastPiece->count(), (*shown - lastByte).count(), busy.count()};
}

// A conversation of that many entries, as questions asked one after the other.
class Conversation {
public:
    Conversation(int entries) : provider_(std::make_shared<Answers>()), chat_(provider_) {
        for (int i = 0; i < entries / 2; ++i) {
            provider_->Next = AnswerText(static_cast<std::size_t>(600 + (i % 5) * 300));
            chat_.Model().SetInput(QString::fromStdString(fmt::format("Question {} about the monitor?", i)));
            chat_.Model().SendCommand()->execute();
            RunningProgram::WaitFor([&] { return !chat_.Model().IsBusy(); }, "an answer");
        }
    }

    [[nodiscard]] desktop::AssistantViewModel& Model() const { return chat_.Model(); }

private:
    // Answers each question at once with the text set last.
    class Answers final : public assistant::IAssistantProvider {
    public:
        boost::asio::awaitable<assistant::AssistantReply> AskAsync(assistant::AssistantSettings, std::string,
                                                                   std::string,
                                                                   std::vector<assistant::AssistantMessage>,
                                                                   std::vector<assistant::AssistantAction>,
                                                                   assistant::AssistantTextSink,
                                                                   core::CancelToken) override {
            co_return assistant::AssistantReply{Next, "model-1", 1, 1, "end_turn", false, std::nullopt};
        }
        boost::asio::awaitable<std::vector<assistant::AssistantModel>> ListModelsAsync(
            assistant::AssistantSettings, std::string, core::CancelToken) override {
            co_return std::vector<assistant::AssistantModel>{};
        }
        std::string Next;
    };

    std::shared_ptr<Answers> provider_;
    Chat chat_;
};

Round ScrollOnce(QQmlApplicationEngine& engine, const Conversation& conversation) {
    PanelWindow panel(engine, conversation.Model());
    QQuickItem& view = panel.Item(QStringLiteral("Conversation"));
    Settle(panel.Window());
    // The panel follows the end of a conversation it is given; take it to the top as a user who
    // scrolls away from the end does, and again should a late move to the end have come after.
    view.setProperty("followsEnd", false);
    for (int attempt = 0; attempt < 5 && !view.property("atYBeginning").toBool(); ++attempt) {
        view.setProperty("contentY", view.property("originY"));
        Settle(panel.Window());
    }
    if (!view.property("atYBeginning").toBool()) throw std::runtime_error("The conversation did not stay at its top.");

    FrameGapProbe probe(panel.Window());
    bool atEnd = false;
    const QMetaObject::Connection frames = QObject::connect(&panel.Window(), &QQuickWindow::frameSwapped, [&] {
        if (view.property("atYEnd").toBool()) {
            atEnd = true;
            return;
        }
        view.setProperty("contentY", view.property("contentY").toDouble() + 120);
    });
    probe.Start();
    panel.Window().update();
    RunningProgram::WaitFor([&] { return atEnd; }, "the conversation to scroll to its end", std::chrono::minutes(2));
    probe.Stop();
    QObject::disconnect(frames);
    return {probe.LongestTickGap().count(), probe.LongestFrameGap().count(), 0, probe.Now().count()};
}

void Report(const char* what, const std::vector<Round>& rounds, bool withLag) {
    std::printf("\n%s, %zu rounds; min / median / max in ms:\n", what, rounds.size());
    std::vector<std::string> missed;
    const auto line = [&](const char* figure, double (*of)(const Round&), std::optional<double> target) {
        const Spread spread = SpreadOf(rounds, of);
        std::printf("  %-40s %8.1f / %8.1f / %8.1f", figure, spread.Min, spread.Median, spread.Max);
        if (target) {
            std::printf("   (target <= %.0f)", *target);
            if (spread.Median > *target) missed.emplace_back(figure);
        }
        std::printf("\n");
    };
    line("longest gap between loop turns", [](const Round& r) { return r.TickGap; }, GapTargetMs);
    line("longest gap between frames", [](const Round& r) { return r.FrameGap; }, std::nullopt);
    if (withLag) line("text shown after the last piece", [](const Round& r) { return r.Lag; }, LagTargetMs);
    line("took", [](const Round& r) { return r.Took; }, std::nullopt);
    if (withLag) line("shown after the provider's last piece", [](const Round& r) { return r.AfterLastByte; }, std::nullopt);
    if (withLag) line("Qt thread's processor time", [](const Round& r) { return r.Busy; }, std::nullopt);
    if (missed.empty()) {
        std::printf("  verdict: the medians meet every target\n");
        return;
    }
    std::string list;
    for (const std::string& figure : missed) list += (list.empty() ? "" : "; ") + figure;
    std::printf("  verdict: misses %s\n", list.c_str());
}

int Run(const Options& options) {
    ProgramEnvironment environment;
    // The program gives the panel's window its engine, style and fonts, and keeps its main window
    // open beside it, drawn by the same thread.
    RunningProgram program;
    program.Start();

    const std::string answer = AnswerText(AnswerBytes);
    std::vector<Round> streams;
    for (int round = 0; round < options.Rounds; ++round) {
        streams.push_back(StreamOnce(program.Engine(), Pieces(answer, answer.size() / static_cast<std::size_t>(options.Pieces)), 1ms));
    }
    Report(fmt::format("A 200 KB answer in {} pieces", options.Pieces).c_str(), streams, true);

    for (const std::size_t bytes : {std::size_t{200'000}, std::size_t{1'000'000}, std::size_t{4'000'000}}) {
        if (bytes > static_cast<std::size_t>(options.LongMaxMb) * 1'000'000) continue;
        const std::string text = AnswerText(bytes);
        std::vector<Round> longs;
        for (int round = 0; round < options.LongRounds; ++round) {
            longs.push_back(StreamOnce(program.Engine(), Pieces(text, 1'000), 1ms));
        }
        Report(fmt::format("A {} MB answer in pieces of 1 KB", static_cast<double>(bytes) / 1e6).c_str(), longs, true);
        const Spread perMb = SpreadOf(longs, [&](const Round& r) { return r.Took / (static_cast<double>(bytes) / 1e6); });
        std::printf("  %-40s %8.1f / %8.1f / %8.1f\n", "took per MB of answer", perMb.Min, perMb.Median, perMb.Max);
        const Spread busyPerMb =
            SpreadOf(longs, [&](const Round& r) { return r.Busy / (static_cast<double>(bytes) / 1e6); });
        std::printf("  %-40s %8.1f / %8.1f / %8.1f\n", "Qt thread's processor time per MB", busyPerMb.Min,
                    busyPerMb.Median, busyPerMb.Max);
    }

    const Conversation conversation(options.Entries);
    std::vector<Round> scrolls;
    for (int round = 0; round < options.Rounds; ++round) scrolls.push_back(ScrollOnce(program.Engine(), conversation));
    Report(fmt::format("A conversation of {} entries scrolled top to bottom", options.Entries).c_str(), scrolls,
           false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "assistant_panel_bench: %s\n", failure.what());
        return 1;
    }
}
