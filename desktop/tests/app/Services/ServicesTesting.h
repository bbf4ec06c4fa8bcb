#pragma once

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "assistant/AssistantService.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Settings/SettingsStore.h"
#include "core/identity/ITokenCredential.h"
#include "core/runtime/Runtime.h"
#include "core/secrets/SecretBindingFile.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/Gate.h"
#include "qtsupport/TaskOutcome.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedSqlService.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wrenhold::desktop::testing {

using wrenhold::testing::Await;
using wrenhold::testing::Finish;
using wrenhold::testing::Outcome;
using wrenhold::testing::Start;

// A credential whose token never runs out in a test.
class FixedCredential final : public core::identity::ITokenCredential {
public:
    boost::asio::awaitable<core::identity::AccessToken> GetTokenAsync(core::identity::TokenRequestContext,
                                                                      core::CancelToken) override {
        co_return core::identity::AccessToken{.Token = "token",
                                              .ExpiresOn = std::chrono::system_clock::now() + std::chrono::hours(1)};
    }
};

// Confirmations that fail the test when asked.
class NoDialogs final : public IDialogService {
public:
    QCoro::Task<bool> ConfirmAsync(QString, QString) override {
        ADD_FAILURE() << "A question was asked.";
        co_return false;
    }
};

// Confirmations answered from a script, in order; a question without an answer left fails the test.
class ScriptedDialogs final : public IDialogService {
public:
    std::deque<bool> Answers;
    // Each question with its detail.
    std::vector<std::pair<std::string, std::string>> Asked;

    QCoro::Task<bool> ConfirmAsync(QString question, QString detail) override {
        Asked.emplace_back(question.toStdString(), detail.toStdString());
        if (Answers.empty()) {
            ADD_FAILURE() << "A question was asked: " << question.toStdString();
            co_return false;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        co_return answer;
    }
};

// Windows that answer the password questions from a script; every other dialog fails the test
// unless a derived fake answers it.
class ScriptedWindows : public IOndrelWindows {
public:
    struct Question {
        std::string Server;
        std::string UserName;
        std::optional<std::string> Reason;

        friend bool operator==(const Question&, const Question&) = default;
    };

    // The answers in order; none is a cancelled question.
    std::deque<std::optional<SqlPasswordAnswer>> Answers;
    // When set, each question stays open until the gate opens.
    wrenhold::testing::Gate* Hold = nullptr;
    std::vector<Question> Asked;

    QCoro::Task<std::optional<SqlPasswordAnswer>> AskPasswordAsync(std::string server, std::string userName,
                                                                   std::optional<std::string> reason) override {
        Asked.push_back({std::move(server), std::move(userName), std::move(reason)});
        if (Hold != nullptr) co_await Hold->PassAsync();
        if (Answers.empty()) {
            ADD_FAILURE() << "A password was asked for once more than the test expected.";
            co_return std::nullopt;
        }
        std::optional<SqlPasswordAnswer> answer = std::move(Answers.front());
        Answers.pop_front();
        co_return answer;
    }

    QCoro::Task<std::optional<monitor::WatchedServer>> AskStoreAsync(std::string, StoreValidator) override {
        ADD_FAILURE() << "The store dialog was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<NewProject>> AskProjectAsync(ProjectValidator) override {
        ADD_FAILURE() << "The new-project dialog was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> AskSecretAsync(std::string, std::string, SecretCheck) override {
        ADD_FAILURE() << "The secret dialog was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<IncidentNote>> AskIncidentNoteAsync(std::string, std::string, bool,
                                                                  ondrel::IncidentState, bool,
                                                                  IncidentSave) override {
        ADD_FAILURE() << "The incident dialog was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> PickProjectAsync() override {
        ADD_FAILURE() << "The project picker was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> PickKeyFileAsync() override {
        ADD_FAILURE() << "The key file picker was opened.";
        co_return std::nullopt;
    }
    QCoro::Task<> OpenFileAsync(std::string) override {
        ADD_FAILURE() << "A file was opened.";
        co_return;
    }
    QCoro::Task<> ShowServiceAsync(ServiceViewModel&) override {
        ADD_FAILURE() << "The service window was opened.";
        co_return;
    }
};

// The secret store was saved to or removed from since the last look, and never on this (the UI)
// thread.
inline void ExpectStoreWritesOffThisThread(wrenhold::testing::MemorySecretStore& store) {
    const std::vector<std::thread::id> writers = store.TakeWriters();
    EXPECT_FALSE(writers.empty());
    for (const std::thread::id writer : writers) EXPECT_NE(writer, std::this_thread::get_id());
}

// The secret store was read since the last look, and never on this (the UI) thread.
inline void ExpectStoreReadsOffThisThread(wrenhold::testing::MemorySecretStore& store) {
    const std::vector<std::thread::id> readers = store.TakeReaders();
    EXPECT_FALSE(readers.empty());
    for (const std::thread::id reader : readers) EXPECT_NE(reader, std::this_thread::get_id());
}

// What a services hub is made over in a test: settings and the project list in a folder of the
// test's own, one secret store in memory behind every secret kind, a scripted SQL service, the
// given dialogs and windows, and a runtime. A fixture derives from it and declares its hub as its
// own member, so that the hub ends before everything it refers to here.
template <typename Dialogs = NoDialogs, typename Windows = ScriptedWindows>
struct ServicesFakes {
    // The parts every fixture gives alike; the fixture sets the account, the clock and the overrides.
    OndrelServicesParts CommonParts() {
        return {.Account = {},
                .Settings = settings_,
                .Projects = projects_,
                .Sql = [this](std::shared_ptr<core::identity::ITokenCredential>)
                    -> std::shared_ptr<monitor::ISqlService> { return sql_; },
                .ManagedIdentitySql = {},
                .Dialogs = dialogs_,
                .Windows = windows_,
                .SqlPasswords = passwords_,
                .AlertSecrets = alertSecrets_,
                .OndrelSecrets = ondrelSecrets_,
                .Secrets = *secrets_,
                .SecretBindings = secretBindings_,
                .Runtime = runtime_,
                .RdapBase = "http://127.0.0.1:9/domain/",
                .Assistant = assistant_};
    }

    wrenhold::testing::TempFolder folder_;
    SettingsStore settings_{folder_.Path() / "desktop.json"};
    ProjectStore projects_{folder_.Path() / "ondrel-desktop.json"};
    Dialogs dialogs_;
    Windows windows_;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> secrets_ =
        std::make_shared<wrenhold::testing::MemorySecretStore>();
    monitor::SqlPasswords passwords_{secrets_};
    monitor::alerts::AlertSecrets alertSecrets_{secrets_};
    ondrel::OndrelSecrets ondrelSecrets_{*secrets_};
    // The record of what each saved secret is for, in the test's folder.
    core::SecretBindingFile secretBindings_{folder_.Path() / core::SecretBindingFile::FileName};
    std::shared_ptr<monitor::testing::ScriptedSqlService> sql_ =
        std::make_shared<monitor::testing::ScriptedSqlService>();
    // The assistant's settings in the test's folder and its keys in the test's secrets, never the user's.
    std::shared_ptr<assistant::AssistantService> assistant_ = std::make_shared<assistant::AssistantService>(
        nullptr, assistant::AssistantSettingsStore(folder_.Path() / "assistant.json"),
        assistant::AssistantSecrets(secrets_));
    // Last, so it is the first to go: its threads end, with any blocking work a view model left
    // running (a keyring read of a page's "saved" mark), before the store and files that work uses.
    core::Runtime runtime_;
};

}  // namespace wrenhold::desktop::testing
