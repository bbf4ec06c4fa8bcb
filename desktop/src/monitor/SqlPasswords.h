#pragma once

#include "core/secrets/ISecretStore.h"

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wrenhold::monitor {

// The passwords of SQL Server logins for the running program: always in memory, and in the secret
// store only when the user asks for that. Passwords never go into project files, connection
// strings or logs. A login is named by its server and user name, trimmed and lower-cased, so
// "SQL01 " and "sql01" with "Sa" and "SA" are the same login.
//
// Every operation refuses a blank server ("Server") or user name ("UserName") with
// std::invalid_argument. Safe to call from any thread; when one login is set and read at the same
// time, the last writer wins.
class SqlPasswords {
public:
    static constexpr std::string_view KeyPrefix = "sql-login";
    static constexpr std::string_view UnavailableMessage =
        "Wrenhold keeps the password until it closes, but cannot remember it: the system's secure store cannot be "
        "reached. On Linux, install and unlock a keyring such as gnome-keyring.";

    // Throws std::invalid_argument when there is no store.
    explicit SqlPasswords(std::shared_ptr<core::ISecretStore> store);

    // The one keeper of the process, over a secret store of its own in the user's data folder, made
    // on first use, so that every part of the program sees the same passwords.
    [[nodiscard]] static SqlPasswords& Shared();

    // The secret name of a login: "sql-login|server|user", both trimmed and lower-cased. An
    // instance name after a backslash stays part of the server.
    [[nodiscard]] static std::string Key(std::string_view server, std::string_view userName);

    // Keeps the password in memory and, when `remember` is true, in the secret store. When it is
    // false, a copy remembered earlier is removed, so that a later run does not use it. An empty
    // password is refused ("Password", std::invalid_argument). When the store cannot be reached
    // the password is still kept in memory and MonitorException says that it is not remembered.
    void Set(std::string_view server, std::string_view userName, std::string_view password, bool remember);

    // The password from memory, or else from the secret store (then kept in memory too); nothing
    // when neither holds one or the store cannot be read.
    [[nodiscard]] std::optional<std::string> Get(std::string_view server, std::string_view userName);

    // Removes the password from memory and from the secret store; true when the store held one.
    bool Forget(std::string_view server, std::string_view userName);

private:
    std::shared_ptr<core::ISecretStore> store_;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, std::string> memory_;
};

}  // namespace wrenhold::monitor
