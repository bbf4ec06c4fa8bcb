#pragma once

#include "engine/project/OndrelMonitor.h"
#include "engine/status/OndrelIncident.h"
#include "monitor/WatchedServer.h"

#include <optional>
#include <string>
#include <utility>

// The values the view models and the dialogs exchange through IOndrelWindows. Each is a value that
// compares member by member.
namespace wrenhold::desktop {

// What the incident dialog gives: a title only for a new incident, the state, and the note.
struct IncidentNote {
    std::optional<std::string> Title{};
    ondrel::IncidentState State = ondrel::IncidentState::Investigating;
    std::string Note{};

    friend bool operator==(const IncidentNote&, const IncidentNote&) = default;
};

// What the SQL login password dialog gives: the password as typed (spaces are part of it) and
// whether to keep it in the system's secret store too.
struct SqlPasswordAnswer {
    std::string Password{};
    bool Remember = false;

    // The dialog's answer to OK: none keeps it open, for an empty password is no password.
    [[nodiscard]] static std::optional<SqlPasswordAnswer> From(std::string password, bool remember);

    friend bool operator==(const SqlPasswordAnswer&, const SqlPasswordAnswer&) = default;
};

// A secret as a secret dialog gives it: the text exactly as typed, spaces around it included (the
// receiver trims where its rules say so); none keeps the dialog open, for a blank entry is no secret.
[[nodiscard]] std::optional<std::string> SecretAnswer(std::string typed);

// The history-store dialog's fields as typed.
struct ServerFields {
    std::string Server{};
    std::string Database{};
    monitor::MonitorSignIn SignIn = monitor::MonitorSignIn::Entra;
    std::optional<std::string> User{};
    std::optional<std::string> ClientId{};
    bool TrustServerCertificate = false;

    friend bool operator==(const ServerFields&, const ServerFields&) = default;
};

// A validator's answer: the value made of a dialog's fields, or the problem that keeps the dialog
// open. Exactly one of the two is there.
template <class T>
class FieldsCheck {
public:
    [[nodiscard]] static FieldsCheck Valid(T value) { return FieldsCheck(std::move(value), std::nullopt); }
    [[nodiscard]] static FieldsCheck Invalid(std::string problem) {
        return FieldsCheck(std::nullopt, std::move(problem));
    }

    [[nodiscard]] const std::optional<T>& Value() const noexcept { return value_; }
    [[nodiscard]] const std::optional<std::string>& Problem() const noexcept { return problem_; }

    friend bool operator==(const FieldsCheck&, const FieldsCheck&) = default;

private:
    FieldsCheck(std::optional<T> value, std::optional<std::string> problem)
        : value_(std::move(value)), problem_(std::move(problem)) {}

    std::optional<T> value_;
    std::optional<std::string> problem_;
};

// The store validator's answer: the server to keep, or the problem to show.
using ServerFieldsCheck = FieldsCheck<monitor::WatchedServer>;

// The new-project dialog's fields for the project's first monitor, as typed; Kind is the kind word
// chosen.
struct MonitorFields {
    std::string Name{};
    std::string Kind{};
    std::string Address{};
    std::string Group{};

    friend bool operator==(const MonitorFields&, const MonitorFields&) = default;
};

// The new-project dialog's fields as typed.
struct ProjectFields {
    std::string Project{};
    MonitorFields Monitor{};
    bool WithStore = false;  // the user wants a history store

    friend bool operator==(const ProjectFields&, const ProjectFields&) = default;
};

// A project the validator found sound: its name, the path its file will be made at, its first
// monitor, and whether it gets a history store.
struct NewProject {
    std::string Name{};
    std::string Path{};
    ondrel::OndrelMonitor Monitor{};
    bool WithStore = false;

    friend bool operator==(const NewProject&, const NewProject&) = default;
};

// The project validator's answer: the project to make, or the problem to show.
using ProjectFieldsCheck = FieldsCheck<NewProject>;

}  // namespace wrenhold::desktop
