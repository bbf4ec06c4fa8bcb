#include "app/Services/SqlPasswordPrompts.h"

#include "core/text/Text.h"
#include "monitor/MonitorException.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <unordered_set>
#include <utility>

namespace wrenhold::desktop {

namespace {

struct Login {
    std::string Key;
    std::string Server;
    std::string UserName;
};

// The SQL logins among the servers, each once, in the servers' order.
std::vector<Login> LoginsOf(const std::vector<monitor::WatchedServer>& servers) {
    std::vector<Login> logins;
    std::unordered_set<std::string> seen;
    for (const monitor::WatchedServer& server : servers) {
        const sql::SqlTarget& target = server.Target;
        if (target.SignIn != sql::SqlSignIn::SqlLogin || text::IsBlank(target.UserName) ||
            text::IsBlank(target.Server)) {
            continue;
        }
        std::string name(text::Trim(target.Server));
        std::string user(text::Trim(*target.UserName));
        std::string key = monitor::SqlPasswords::Key(name, user);
        if (seen.insert(key).second) {
            logins.push_back({std::move(key), std::move(name), std::move(user)});
        }
    }
    return logins;
}

// Tells those waiting for a question how it ended, and takes it off the list, also when asking
// fails: then it counts as not answered.
class QuestionEnd {
public:
    QuestionEnd(std::unordered_map<std::string, QFuture<bool>>& asking, std::string key)
        : asking_(asking), key_(std::move(key)) {
        promise_.start();
        asking_.emplace(key_, promise_.future());
    }
    QuestionEnd(const QuestionEnd&) = delete;
    QuestionEnd& operator=(const QuestionEnd&) = delete;
    ~QuestionEnd() {
        asking_.erase(key_);
        promise_.addResult(answered_);
        promise_.finish();
    }

    void Answered() noexcept { answered_ = true; }

private:
    std::unordered_map<std::string, QFuture<bool>>& asking_;
    std::string key_;
    QPromise<bool> promise_;
    bool answered_ = false;
};

}  // namespace

SqlPasswordPrompts::SqlPasswordPrompts(monitor::SqlPasswords& passwords, IOndrelWindows& windows)
    : passwords_(passwords), windows_(windows) {}

QCoro::Task<bool> SqlPasswordPrompts::EnsureAsync(std::vector<monitor::WatchedServer> servers,
                                                  std::optional<std::string> reason) {
    for (Login& login : LoginsOf(servers)) {
        if (passwords_.Get(login.Server, login.UserName)) continue;
        bool answered = false;
        if (const auto asked = asking_.find(login.Key); asked != asking_.end()) {
            // A copy: the question's end removes its entry while this waits.
            answered = co_await QFuture<bool>(asked->second);
        } else {
            answered = co_await AskAsync(std::move(login.Key), std::move(login.Server), std::move(login.UserName),
                                         reason);
        }
        if (!answered) co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SqlPasswordPrompts::AskAsync(std::string key, std::string server, std::string userName,
                                               std::optional<std::string> reason) {
    QuestionEnd question(asking_, std::move(key));
    const std::optional<SqlPasswordAnswer> answer =
        co_await windows_.AskPasswordAsync(server, userName, std::move(reason));
    if (!answer) co_return false;
    static_cast<void>(Remember(server, userName, answer->Password, answer->Remember));
    question.Answered();
    co_return true;
}

std::optional<SqlLogin> SqlPasswordPrompts::FirstUnknown(const std::vector<monitor::WatchedServer>& servers) const {
    for (Login& login : LoginsOf(servers)) {
        if (!passwords_.Get(login.Server, login.UserName)) {
            return SqlLogin{.Server = std::move(login.Server), .UserName = std::move(login.UserName)};
        }
    }
    return std::nullopt;
}

std::optional<std::string> SqlPasswordPrompts::Remember(std::string_view server, std::string_view userName,
                                                        std::string_view password, bool remember) {
    try {
        passwords_.Set(server, userName, password, remember);
    } catch (const monitor::MonitorException& notRemembered) {
        return notRemembered.what();
    }
    return std::nullopt;
}

}  // namespace wrenhold::desktop
