#pragma once

#include "app/Services/IOndrelWindows.h"
#include "app/Services/SqlLogin.h"
#include "monitor/SqlPasswords.h"
#include "monitor/WatchedServer.h"

#include <QCoro/QCoroTask>
#include <QFuture>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wrenhold::desktop {

// Asks the user for the SQL login passwords a piece of work will need, before the work starts, so
// that a store read never stops halfway for a password. A login is asked for once: one whose
// password is known is not asked, and a caller that needs a login another caller is asking for
// waits for that answer instead of opening a second dialog. UI thread only.
class SqlPasswordPrompts {
public:
    SqlPasswordPrompts(monitor::SqlPasswords& passwords, IOndrelWindows& windows);
    SqlPasswordPrompts(const SqlPasswordPrompts&) = delete;
    SqlPasswordPrompts& operator=(const SqlPasswordPrompts&) = delete;

    // Makes sure every SQL login of the servers has a password, asking in the servers' order with
    // the reason under the dialog's heading. Logins are told apart by server and user name, trimmed
    // and ignoring case. False as soon as a question is cancelled (or cannot be shown): the logins
    // after it are not asked, and the passwords given before it stay kept.
    [[nodiscard]] QCoro::Task<bool> EnsureAsync(std::vector<monitor::WatchedServer> servers,
                                                std::optional<std::string> reason);

    // The first login of the servers whose password is not known: the one EnsureAsync would ask for
    // first. None when EnsureAsync would ask nothing, so that work which must not ask can say instead
    // which password it needs.
    [[nodiscard]] std::optional<SqlLogin> FirstUnknown(const std::vector<monitor::WatchedServer>& servers) const;

    // Keeps the password for this run and, when `remember` is set, in the system's secret store.
    // None when it was kept as asked; else the sentence that says why it was not remembered (it is
    // still kept for this run).
    [[nodiscard]] std::optional<std::string> Remember(std::string_view server, std::string_view userName,
                                                      std::string_view password, bool remember);

private:
    // Asks for one login's password and keeps it; true when it was given.
    [[nodiscard]] QCoro::Task<bool> AskAsync(std::string key, std::string server, std::string userName,
                                             std::optional<std::string> reason);

    monitor::SqlPasswords& passwords_;
    IOndrelWindows& windows_;
    // The questions on screen, by SqlPasswords::Key of their login; each ends with whether it was answered.
    std::unordered_map<std::string, QFuture<bool>> asking_;
};

}  // namespace wrenhold::desktop
