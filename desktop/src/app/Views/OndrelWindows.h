#pragma once

#include "app/Services/IOndrelWindows.h"

#include <filesystem>
#include <functional>
#include <optional>

class QQmlEngine;
class QWindow;

namespace wrenhold::desktop {

// The application's dialogs and pickers as Qt Quick windows, each opened over the window the owner
// function names at the moment of asking and dropped when it closes. Nothing is caught here: a
// window that cannot be made or shown ends the operation with that failure.
class OndrelWindows final : public IOndrelWindows {
public:
    // The window to open over, or none (nothing is shown then).
    using OwnerFunction = std::function<QWindow*()>;

    // The engine makes the windows; it must outlive every operation, and find the modules
    // Wrenhold.Desktop and Wrenhold.Common (their static plugins imported, "qrc:/" on its import path).
    // The project picker starts in the program's projects folder.
    OndrelWindows(QQmlEngine& engine, OwnerFunction owner, std::filesystem::path projectsFolder);

    QCoro::Task<std::optional<SqlPasswordAnswer>> AskPasswordAsync(std::string server, std::string userName,
                                                                   std::optional<std::string> reason) override;
    QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string heading,
                                                                     StoreValidator validator) override;
    QCoro::Task<std::optional<NewProject>> AskProjectAsync(ProjectValidator validator) override;
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string heading, std::string prompt,
                                                           SecretCheck check) override;
    // A title is asked for a new incident only; Resolved is offered after the three open states.
    QCoro::Task<std::optional<IncidentNote>> AskIncidentNoteAsync(std::string heading, std::string detail,
                                                                  bool newIncident, ondrel::IncidentState state,
                                                                  bool offerResolved, IncidentSave save) override;
    // "Ondrel project" (*.ondrel.json) files, else "JSON" (*.json) ones; starts in the projects
    // folder, or the nearest folder above it that is there (it is made with the first new project).
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override;
    // Any file: keys often have no extension.
    QCoro::Task<std::optional<std::string>> PickKeyFileAsync() override;
    // Whether the system could open the file is not known here; either way this ends the same.
    QCoro::Task<> OpenFileAsync(std::string path) override;
    // The service window, modal over the owner; the model copies through the system clipboard.
    QCoro::Task<> ShowServiceAsync(ServiceViewModel& service) override;

private:
    // Without a start folder the picker starts where the system's picker chooses.
    QCoro::Task<std::optional<std::string>> PickFileAsync(QString title, QStringList nameFilters,
                                                          std::optional<std::filesystem::path> startFolder);

    QQmlEngine& engine_;
    OwnerFunction owner_;
    std::filesystem::path projectsFolder_;
};

}  // namespace wrenhold::desktop
