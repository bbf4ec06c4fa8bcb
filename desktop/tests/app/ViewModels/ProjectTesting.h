#pragma once

#include "app/Services/DialogRecords.h"
#include "app/Services/ServicesTesting.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The dialogs of the main window's project commands, answered from scripts.
namespace wrenhold::desktop::testing {

// The password questions of ScriptedWindows, and the project commands' dialogs from scripts, each
// dialog taking the next entry of its script; none is a cancelled dialog. The new-project and
// history-store dialogs press OK once on the scripted fields: the dialog closes with what the
// validator makes of them, or, when the validator finds a problem, the problem is recorded and the
// dialog is cancelled. A dialog without an entry left fails the test.
class ProjectWindows final : public ScriptedWindows {
public:
    std::deque<std::optional<ProjectFields>> Projects;
    std::deque<std::optional<ServerFields>> Stores;
    std::deque<std::optional<std::string>> Picks;
    // The problems the validators found, in order.
    std::vector<std::string> Problems;
    std::vector<std::string> StoreHeadings;
    std::vector<std::string> Opened;
    // When set, handing a file to the system fails with it.
    std::exception_ptr OpenFailure;
    // When set, runs while the history-store dialog is open.
    std::function<void()> WhileStoreAsked;

    QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string heading,
                                                                     StoreValidator validator) override {
        StoreHeadings.push_back(std::move(heading));
        if (WhileStoreAsked) WhileStoreAsked();
        co_return Press(Stores, validator, "history-store");
    }
    QCoro::Task<std::optional<NewProject>> AskProjectAsync(ProjectValidator validator) override {
        co_return Press(Projects, validator, "new-project");
    }
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override {
        if (Picks.empty()) {
            ADD_FAILURE() << "The project picker was opened once more than the test expected.";
            co_return std::nullopt;
        }
        std::optional<std::string> picked = std::move(Picks.front());
        Picks.pop_front();
        co_return picked;
    }
    // The secrets typed in order; none is a cancelled dialog.
    std::deque<std::optional<std::string>> Secrets;
    // Each secret dialog's heading and prompt.
    std::vector<std::pair<std::string, std::string>> SecretQuestions;
    // The problems the dialogs' checks found, which the window showed before it was cancelled.
    std::vector<std::string> SecretProblems;

    // A typed secret that the check refuses is shown with its problem, and the dialog is then
    // cancelled.
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string heading, std::string prompt,
                                                           SecretCheck check) override {
        SecretQuestions.emplace_back(std::move(heading), std::move(prompt));
        if (Secrets.empty()) {
            ADD_FAILURE() << "The secret dialog was opened once more than the test expected.";
            co_return std::nullopt;
        }
        std::optional<std::string> typed = std::move(Secrets.front());
        Secrets.pop_front();
        if (typed && check) {
            if (std::optional<std::string> problem = check(*typed)) {
                SecretProblems.push_back(std::move(*problem));
                co_return std::nullopt;
            }
        }
        co_return typed;
    }
    QCoro::Task<> OpenFileAsync(std::string path) override {
        Opened.push_back(std::move(path));
        if (OpenFailure) std::rethrow_exception(OpenFailure);
        co_return;
    }

private:
    template <class Fields, class Validator>
    auto Press(std::deque<std::optional<Fields>>& script, const Validator& validator, const char* dialog)
        -> std::decay_t<decltype(validator(std::declval<const Fields&>()).Value())> {
        if (script.empty()) {
            ADD_FAILURE() << "The " << dialog << " dialog was opened once more than the test expected.";
            return std::nullopt;
        }
        const std::optional<Fields> fields = std::move(script.front());
        script.pop_front();
        if (!fields) return std::nullopt;
        const auto check = validator(*fields);
        if (check.Problem()) Problems.push_back(*check.Problem());
        return check.Value();
    }
};

}  // namespace wrenhold::desktop::testing
