// Test project: whether the collector will work with the selected project as it is now.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/OndrelServices.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Async/RuntimeBridge.h"
#include "core/text/Text.h"
#include "engine/project/OndrelProject.h"
#include "engine/project/OndrelProjectCheck.h"
#include "engine/project/OndrelProjectChecker.h"
#include "monitor/HealthRules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wrenhold::desktop {

namespace {

// The problems of a test, in the order the user reads them: the store, the checks that could not be
// made, the channels without their secrets.
std::vector<std::string> ProblemsOf(const ondrel::OndrelProjectCheck& result) {
    std::vector<std::string> problems;
    if (result.Store && result.Store->Problem) {
        const sql::SqlTarget& target = result.Store->Server.Target;
        problems.push_back("The history store " + target.Database + " on " + target.Server + " could not be reached. " +
                           *result.Store->Problem);
    }
    for (const ondrel::OndrelCheck& check : *result.Monitors) {
        if (check.Failed()) problems.push_back(check.Monitor.Name + " could not be checked. " + check.Summary);
    }
    for (const ondrel::ProjectChannelCheck& channel : *result.Channels) {
        if (channel.Channel.NeedsSecret() && !channel.SecretSaved) {
            problems.push_back("The " + channel.Channel.SecretWords() + " for " + channel.Channel.Name +
                               " is not saved. Save it with Alerts, Save channel secret.");
        }
    }
    return problems;
}

// The sentence of a test that found nothing wrong.
std::string AllWellSentence(const ondrel::OndrelProjectCheck& result) {
    std::int32_t down = 0;
    for (const ondrel::OndrelCheck& check : *result.Monitors) {
        if (!check.Failed() && !check.Up) ++down;
    }
    std::string sentence = "Everything works: ";
    sentence += result.Store ? "the history store was reached" : "no history store, so checks are not kept";
    sentence += ", " + monitor::HealthRules::Plural(static_cast<std::int32_t>(result.Monitors.size()), "monitor") +
                " checked";
    if (down > 0) sentence += ", " + std::to_string(down) + " down, which the collector can still watch";
    return sentence + ", and every alert channel has its secret.";
}

}  // namespace

QCoro::Task<> MainViewModel::TestProjectAsync() {
    if (!HasProject()) co_return;
    ondrel::OndrelProject project = *selectedProject_->Project();
    const QPointer<MainViewModel> self(this);
    // A SQL login's missing password is asked for before the window turns busy; cancelling it tests nothing.
    if (project.Store) {
        std::vector<monitor::WatchedServer> servers{*project.Store};
        const bool given = co_await services_.EnsurePasswordsAsync(std::move(servers), std::nullopt);
        if (!self || !given) co_return;
    }
    const QString doing = QStringLiteral("Testing ") + QString::fromStdString(project.Name);
    // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    Work work = [this, project = std::move(project)] { return RunProjectTestAsync(project); };
    co_await ChangeAsync(doing, std::move(work));
}

QCoro::Task<> MainViewModel::RunProjectTestAsync(ondrel::OndrelProject project) {
    std::vector<monitor::WatchedServer> servers;
    if (project.Store) servers.push_back(*project.Store);
    const QPointer<MainViewModel> self(this);
    OndrelServices::SqlChooser sql = co_await services_.SqlForAsync(std::move(servers), {});
    if (!self) co_return;

    // The hub's secrets outlive the model and every test it starts; the checker only borrows them.
    const std::shared_ptr<const monitor::alerts::AlertSecrets> secrets(std::shared_ptr<const void>(),
                                                                       &services_.AlertSecrets());
    const auto checker = std::make_shared<const ondrel::OndrelProjectChecker>(std::move(sql),
                                                                              services_.ProbeFor(project), secrets);
    core::Runtime& runtime = services_.Runtime();
    const ondrel::OndrelProjectCheck result =
        co_await RunOnRuntimeAsync(*this, runtime, KeepingAlive(checker, checker->CheckAsync(project, {})), {});

    // Each check shows on the row of its monitor, if the rows still show that monitor as it was tested.
    std::unordered_map<std::string, MonitorRowViewModel*> rows;
    for (int i = 0; i < monitors_.count(); ++i) rows.try_emplace(text::FoldCase(RowAt(i)->Monitor().Name), RowAt(i));
    for (const ondrel::OndrelCheck& check : *result.Monitors) {
        const auto row = rows.find(text::FoldCase(check.Monitor.Name));
        if (row != rows.end() && row->second->Monitor() == check.Monitor) ShowCheck(*row->second, check);
    }
    RefreshOverview();

    const std::vector<std::string> problems = ProblemsOf(result);

    // The channel rows take the marks the test found; a row whose channel was not tested keeps its own.
    std::unordered_multimap<std::string, const ondrel::ProjectChannelCheck*> tested;
    for (const ondrel::ProjectChannelCheck& channel : *result.Channels) tested.emplace(channel.Channel.Name, &channel);
    for (int i = 0; i < channels_.count(); ++i) {
        auto* const row = qobject_cast<ChannelRowViewModel*>(channels_.at(i));
        const auto [first, last] = tested.equal_range(row->Channel().Name);
        for (auto found = first; found != last; ++found) {
            if (found->second->Channel == row->Channel()) {
                row->SetSecretSaved(found->second->SecretSaved);
                break;
            }
        }
    }
    // A read of the marks started before the test may answer after it with what the keyring held
    // then: read them again.
    ReadChannelMarks();

    if (!problems.empty()) {
        std::string error = "Something needs a look.";
        for (const std::string& problem : problems) error += " " + problem;
        SetError(QString::fromStdString(error));
        co_return;
    }
    SetMessage(QString::fromStdString(AllWellSentence(result)));
}

}  // namespace wrenhold::desktop
