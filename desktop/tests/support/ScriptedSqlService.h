#pragma once

#include "monitor/ISqlService.h"
#include "sql/SqlParameter.h"
#include "sql/SqlReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::monitor::testing {

// One thing the store asked of SQL Server, as the scripted service saw it.
struct SqlCall {
    enum class Kind { Open, Statement, Begin, Commit, Rollback, Close };

    Kind What = Kind::Open;
    int Connection = 0;        // connections are numbered from 1 in the order they were opened
    std::string Database{};    // Open: the target's database
    std::string Text{};        // Statement: its text
    std::vector<sql::SqlParameter> Parameters{};
    std::chrono::milliseconds Timeout{};
    bool InTransaction = false;  // Statement: whether a transaction was open on its connection
};

// An ISqlService whose connections answer from a script and record every call. Opens succeed unless
// a failure was scripted for the database; a statement answers with the rows or the failure of the
// latest script entry whose fragment its text holds (so a test overrides its fixture's answers), and
// with no result at all when none does. Safe to use from several threads at once. A transaction
// that goes without a commit records its rollback, as the real one rolls back.
//
// Every statement is checked in one place: no parameter's value may appear in its text, but for the
// bracket-quoted name of CREATE DATABASE, the one name the store writes into SQL.
class ScriptedSqlService final : public ISqlService {
public:
    // The next `times` opens of the database fail with `failure`.
    void FailOpen(const std::string& database, std::exception_ptr failure, int times = 1);
    // Statements whose text holds `fragment` give these rows, or fail.
    void Answer(std::string fragment, sql::SqlReader rows);
    // Only statements that also have a parameter equal to `parameter` (a text, a time, ...) give these rows.
    void AnswerFor(std::string fragment, sql::SqlParameter::Value parameter, sql::SqlReader rows);
    void Fail(std::string fragment, std::exception_ptr failure);
    // Beginning a transaction fails.
    void FailBegin(std::exception_ptr failure) { beginFailure_ = std::move(failure); }
    // The next statement whose text holds `fragment` (and that has a parameter equal to `parameter`,
    // when one is given) waits, on the thread that runs it, until Release: a slow read. The statements
    // after it answer at once. Release before the runtime that runs the statement goes.
    void HoldNext(std::string fragment, std::optional<sql::SqlParameter::Value> parameter = std::nullopt);
    void Release();
    // Whether a held statement is waiting now.
    [[nodiscard]] bool Holding() const;

    [[nodiscard]] const std::vector<SqlCall>& Calls() const noexcept { return calls_; }
    [[nodiscard]] std::vector<SqlCall> Statements() const;
    [[nodiscard]] std::size_t Count(SqlCall::Kind kind) const;
    // Connections opened and not yet closed.
    [[nodiscard]] int OpenConnections() const noexcept { return open_.load(); }

    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(
        const sql::SqlTarget& target, core::CancelToken token) override;

private:
    friend class ScriptedConnection;
    friend class ScriptedTransaction;

    struct Entry {
        std::string Fragment;
        sql::SqlReader Rows;
        std::exception_ptr Failure;
        std::optional<sql::SqlParameter::Value> Parameter{};
    };

    // Records the statement and gives its scripted rows, or throws its scripted failure.
    sql::SqlReader Run(int connection, bool inTransaction, const sql::SqlCommand& command);
    // Waits while the statement is the one held.
    void WaitIfHeld(const sql::SqlCommand& command);
    void Record(SqlCall call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    // Guards everything below: the store's reads may run on several threads at once.
    mutable std::recursive_mutex mutex_;
    std::map<std::string, std::vector<std::exception_ptr>> openFailures_;
    std::vector<Entry> script_;
    std::exception_ptr beginFailure_;
    std::vector<SqlCall> calls_;
    int opened_ = 0;
    std::atomic<int> open_ = 0;

    // The hold, apart from the script's lock so that other statements answer while one waits.
    mutable std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    std::optional<std::string> holdNext_;
    std::optional<sql::SqlParameter::Value> holdParameter_;
    bool holding_ = false;
    bool released_ = false;
};

// A single-column result of integers (NULL when empty) for ScriptedSqlService::Answer.
[[nodiscard]] sql::SqlReader IntRows(std::vector<std::optional<std::int64_t>> values);

// A statement's text with every run of white space made one space, so that a test finds a clause
// in it however the statement is laid out.
[[nodiscard]] std::string OneLine(std::string_view text);

}  // namespace wrenhold::monitor::testing
