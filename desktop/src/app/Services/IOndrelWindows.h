#pragma once

#include "app/Services/DialogRecords.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace wrenhold::desktop {

class ServiceViewModel;

// The dialogs and pickers the view models ask for; the forms implement it, and another front end
// may bring its own. Every operation runs on the UI thread and shows its window modally over the
// window the implementation's owner function names; when there is none, it shows nothing and ends
// at once with none. Cancelling a dialog (its Cancel button, Escape or the close box) gives none.
//
// A dialog that takes a validator calls it on the UI thread at each OK with the record of its
// fields, shows the problem and stays open, or closes with the value. A validator must not block;
// a failure it throws is shown as the problem, for it cannot leave the window's event handler.
class IOndrelWindows {
public:
    using StoreValidator = std::function<ServerFieldsCheck(const ServerFields&)>;
    using ProjectValidator = std::function<ProjectFieldsCheck(const ProjectFields&)>;
    // The problem with a typed secret, or none for one that can be saved.
    using SecretCheck = std::function<std::optional<std::string>(const std::string&)>;
    // Writes a saved incident note to where it is kept, off the UI thread; ends with the sentence
    // that tells why it could not be written, or none once it is. It must hand back a member
    // coroutine of an object that outlives the window, as the window may close before it ends.
    using IncidentSave = std::function<QCoro::Task<std::optional<std::string>>(IncidentNote)>;

    virtual ~IOndrelWindows() = default;

    // The password of a SQL login; the reason, when not blank, shows under the heading.
    virtual QCoro::Task<std::optional<SqlPasswordAnswer>> AskPasswordAsync(
        std::string server, std::string userName, std::optional<std::string> reason) = 0;

    // The history store of a project, as the validator made it of the fields.
    virtual QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string heading,
                                                                             StoreValidator validator) = 0;

    // A new project, as the validator made it of the fields.
    virtual QCoro::Task<std::optional<NewProject>> AskProjectAsync(ProjectValidator validator) = 0;

    // A secret as typed, never blank (see SecretAnswer). A secret the check finds a problem with is
    // not given: the window shows the problem and stays open with the typing. An empty check finds
    // none.
    virtual QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string heading, std::string prompt,
                                                                   SecretCheck check) = 0;

    // A note on a new incident (with its title) or on an update of one; `state` is selected at
    // first, and Resolved is offered only when `offerResolved` is set. Save runs `save` with the note
    // while the window stays open, Save disabled: the note is given once it is written; a sentence
    // it ends with shows in the window, which stays open with the typing.
    virtual QCoro::Task<std::optional<IncidentNote>> AskIncidentNoteAsync(std::string heading, std::string detail,
                                                                          bool newIncident,
                                                                          ondrel::IncidentState state,
                                                                          bool offerResolved, IncidentSave save) = 0;

    // The local path of a project file the user picked.
    virtual QCoro::Task<std::optional<std::string>> PickProjectAsync() = 0;

    // The local path of a private key file the user picked.
    virtual QCoro::Task<std::optional<std::string>> PickKeyFileAsync() = 0;

    // Hands the file to the system's default application for its type.
    virtual QCoro::Task<> OpenFileAsync(std::string path) = 0;

    // Shows the service window over the model; ends when the window closes.
    virtual QCoro::Task<> ShowServiceAsync(ServiceViewModel& service) = 0;

protected:
    IOndrelWindows() = default;
    IOndrelWindows(const IOndrelWindows&) = default;
    IOndrelWindows& operator=(const IOndrelWindows&) = default;
};

}  // namespace wrenhold::desktop
