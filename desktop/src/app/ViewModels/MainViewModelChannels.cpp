// The main window's commands on the selected alert channel: save, forget and test its secret.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/ChannelRowViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Dialogs/IDialogService.h"
#include "core/runtime/Async.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelProject.h"
#include "monitor/alerts/AlertChannel.h"
#include "monitor/alerts/AlertSecrets.h"
#include "monitor/alerts/AlertSender.h"
#include "monitor/alerts/AlertTracker.h"
#include "monitor/alerts/MonitorAlerts.h"

#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace wrenhold::desktop {
namespace {

using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;
using monitor::alerts::AlertDelivery;
using monitor::alerts::MonitorAlerts;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The command the messages name for saving a channel's secret from the command line.
constexpr const char* SecretCommand = "wrenhold ondrel secret";

// The test message on its way; the alerts are a parameter so that they live as long as the send.
boost::asio::awaitable<AlertDelivery> SendTestAsync(std::shared_ptr<const MonitorAlerts> alerts, AlertChannel channel) {
    co_return co_await alerts->TestAsync(channel, {});
}

}  // namespace

QCoro::Task<> MainViewModel::SaveSecretAsync() {
    const QPointer<ChannelRowViewModel> row = selectedChannel_;
    if (!HasProject() || !row) co_return;
    const AlertChannel channel = row->Channel();
    // Saved for the project it is typed into, whatever is selected by the time it is stored.
    const core::SecretScope scope = services_.SecretScopeFor(selectedProject_->Project()->Path);
    if (!channel.NeedsSecret()) {
        SetMessage(Text(channel.Name + " needs no secret: its SMTP server takes mail without signing in."));
        co_return;
    }

    const bool webhook = channel.Kind == AlertChannelKind::Teams || channel.Kind == AlertChannelKind::Slack;
    const std::string prompt =
        webhook ? "Copy it from the webhook's settings. It must start with https://. Wrenhold keeps it only in the "
                  "system's secure store."
                : "Wrenhold keeps it only in the system's secure store, never in the project file or a log.";
    const QPointer<MainViewModel> self(this);
    // A secret that cannot be right is refused in the window, which keeps the typing.
    IOndrelWindows::SecretCheck check = [channel](const std::string& typed) {
        return monitor::alerts::AlertSecrets::Problem(channel, typed);
    };
    std::optional<std::string> secret = co_await services_.Windows().AskSecretAsync(
        channel.SecretWords() + " for " + channel.Name, prompt, std::move(check));
    if (!self || !secret) co_return;

    // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    Work work = [this, row, channel, scope, typed = std::move(*secret)]() -> QCoro::Task<> {
        // The keyring and the record of what the secret is for are written on the blocking pool:
        // either may wait for seconds.
        auto save = [secrets = services_.AlertSecrets().ScopedTo(scope), channel, typed](const core::CancelToken&) {
            secrets.Set(channel, typed);
        };
        core::Runtime& runtime = services_.Runtime();
        co_await RunOnRuntimeAsync(*this, runtime, core::RunBlockingAsync(runtime, std::move(save), {}), {});
        if (row) row->SetSecretSaved(true);
        // A read of the marks started before the save may answer after it: read them again.
        ReadChannelMarks();
        SetMessage(Text("The " + channel.SecretWords() + " for " + channel.Name +
                        " is saved for you. An installed collector service keeps its own: save it there with " +
                        SecretCommand + " --service."));
        co_return;
    };
    co_await ChangeAsync(QStringLiteral("Saving the secret"), std::move(work));
}

QCoro::Task<> MainViewModel::ForgetSecretAsync() {
    const QPointer<ChannelRowViewModel> row = selectedChannel_;
    if (!row) co_return;
    const AlertChannel channel = row->Channel();
    const QPointer<MainViewModel> self(this);
    const bool yes = co_await services_.Dialogs().ConfirmAsync(
        Text("Forget the " + channel.SecretWords() + " for " + channel.Name + "?"),
        QStringLiteral("Alerts to it stop until it is saved again."));
    if (!self || !yes) co_return;

    Work work = [this, row, channel]() -> QCoro::Task<> {
        auto forget = [&store = services_.AlertSecrets().Store(),
                       name = monitor::alerts::AlertSecrets::Key(channel.Name)](const core::CancelToken&) {
            static_cast<void>(store.Remove(name));
        };
        core::Runtime& runtime = services_.Runtime();
        co_await RunOnRuntimeAsync(*this, runtime, core::RunBlockingAsync(runtime, std::move(forget), {}), {});
        if (row) row->SetSecretSaved(false);
        // A read of the marks started before the forget may answer after it: read them again.
        ReadChannelMarks();
        SetMessage(Text("Wrenhold no longer has the " + channel.SecretWords() + " for " + channel.Name + "."));
    };
    co_await ChangeAsync(QStringLiteral("Forgetting the secret"), std::move(work));
}

QCoro::Task<> MainViewModel::TestAlertAsync() {
    const QPointer<ChannelRowViewModel> row = selectedChannel_;
    if (!HasProject() || !row) co_return;
    const ondrel::OndrelProject project = *selectedProject_->Project();
    const AlertChannel channel = row->Channel();

    Work work = [this, project, channel]() -> QCoro::Task<> {
        // The channel's secret goes out only where it was saved for this project.
        const auto secrets = std::make_shared<const monitor::alerts::AlertSecrets>(
            services_.AlertSecrets().ScopedTo(services_.SecretScopeFor(project.Path)));
        auto alerts = std::make_shared<const MonitorAlerts>(
            project.Name, std::filesystem::path(project.Path).filename().string(), "Wrenhold Ondrel", SecretCommand,
            project.Alerts, secrets, services_.NewAlertSender(), std::nullopt,
            monitor::alerts::AlertTracker(project.Alerts));
        const AlertDelivery delivery =
            co_await RunOnRuntimeAsync(*this, services_.Runtime(), SendTestAsync(std::move(alerts), channel), {});
        if (delivery.Error) {
            SetError(Text(*delivery.Error));
        } else {
            SetMessage(Text("The test went to " + channel.Name + ". Check it arrived."));
        }
    };
    co_await ChangeAsync(Text("Sending a test to " + channel.Name), std::move(work));
}

}  // namespace wrenhold::desktop
