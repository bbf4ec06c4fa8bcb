#pragma once

#include "engine/project/OndrelCheck.h"
#include "engine/project/SharedList.h"
#include "monitor/WatchedServer.h"
#include "monitor/alerts/AlertChannel.h"

#include <optional>
#include <string>

namespace wrenhold::ondrel {

// Whether a server a project needs can be used. Records compare member by member.
struct ProjectServerCheck {
    monitor::WatchedServer Server{};
    bool IsStore = false;                  // the project's history store, the only server the test tries
    std::optional<std::string> Problem{};  // why the server cannot be used, for the user to read

    [[nodiscard]] bool Reached() const noexcept { return !Problem.has_value(); }

    friend bool operator==(const ProjectServerCheck&, const ProjectServerCheck&) = default;
};

// Whether an alert channel can send: a channel that needs no secret always can.
struct ProjectChannelCheck {
    monitor::alerts::AlertChannel Channel{};
    bool SecretSaved = false;

    friend bool operator==(const ProjectChannelCheck&, const ProjectChannelCheck&) = default;
};

// The test of a whole project before the collector runs it. Compares member by member, the lists by
// identity.
struct OndrelProjectCheck {
    std::optional<ProjectServerCheck> Store{};  // none when the project names no store
    SharedList<OndrelCheck> Monitors{};         // one per monitor, in the project's order
    SharedList<ProjectChannelCheck> Channels{};  // one per alert channel, in the project's order

    // The project can be run: its store answers, every check could be made and every channel that
    // needs a secret has it. A service found down does not count against it; the test asks whether
    // the project can run, not whether what it watches is up.
    [[nodiscard]] bool AllWell() const noexcept;

    friend bool operator==(const OndrelProjectCheck&, const OndrelProjectCheck&) = default;
};

}  // namespace wrenhold::ondrel
