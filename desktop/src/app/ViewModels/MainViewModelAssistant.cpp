// The main window's model's account of the window for the assistant.
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/MainViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/ViewModels/AccountViewModel.h"

#include <optional>
#include <string>

namespace wrenhold::desktop {

namespace {

std::optional<std::string> Utf8(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}

}  // namespace

assistant::AssistantContext MainViewModel::AssistantContext() {
    assistant::AssistantContext context;
    context.Tool = "Wrenhold Ondrel";
    if (const AccountViewModel* account = Account(); account != nullptr && !account->UserName().isEmpty()) {
        context.SignedInAs = account->UserName().toStdString();
    }
    if (!HasProject()) return context;
    const ondrel::OndrelProject& project = *selectedProject_->Project();
    context.Target = OndrelActions::ProjectText(project, monitors_).toStdString();
    if (current_ != nullptr) {
        context.Selection = OndrelActions::MonitorLine(*current_).toStdString();
        context.Objects = OndrelActions::MonitorText(*current_).toStdString();
        context.Output = Utf8(OndrelActions::ChecksText(*current_));
    } else {
        context.Selection = "the overview of " + project.Name;
    }
    context.Rules = Utf8(OndrelActions::AlertLines(alerts_));
    return context;
}

QCoro::Task<HostInstall> MainViewModel::ListenerInstallAsync(std::string listenerAddress,
                                                             std::optional<std::string> certificatePath) {
    // Every page of the open project serves the one listener, so the page on show's reading holds.
    if (current_ != nullptr && current_->Install()) co_return *current_->Install();
    co_return co_await MonitorViewModel::InstallOfAsync(*this, services_.Runtime(), std::move(listenerAddress),
                                                        std::move(certificatePath));
}

}  // namespace wrenhold::desktop
