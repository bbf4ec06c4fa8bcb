#include "support/ScriptedSqlService.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace wrenhold::monitor::testing {

namespace {

// How a value would read had it been pasted into a statement; none for NULL and binary data.
std::optional<std::string> Pasted(const sql::SqlParameter::Value& value) {
    return std::visit(
        [](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                return fmt::format("{}", v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, sql::SqlDateTime>) {
                const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(v)};
                return fmt::format("{}-{:02}-{:02}", static_cast<int>(date.year()),
                                   static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
            } else {
                return std::nullopt;
            }
        },
        value);
}

void RemoveAll(std::string& text, const std::string& part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether the text holds the value other than inside a longer name, as the value "Maintenance" is
// inside the table name wrenhold.OndrelMaintenance.
bool HoldsApart(const std::string& text, const std::string& value) {
    for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 1)) {
        const bool joinedBefore = at > 0 && IsNamePart(text[at - 1]) && IsNamePart(value.front());
        const std::size_t end = at + value.size();
        const bool joinedAfter = end < text.size() && IsNamePart(text[end]) && IsNamePart(value.back());
        if (!joinedBefore && !joinedAfter) return true;
    }
    return false;
}

// The one check of every statement: one '?' per parameter, and no parameter's value in the text,
// except as the bracket-quoted name that CREATE DATABASE needs.
void ExpectValuesOnlyAsParameters(const sql::SqlCommand& command) {
    EXPECT_EQ(static_cast<std::size_t>(std::count(command.Text.begin(), command.Text.end(), '?')),
              command.Parameters.size())
        << command.Text;
    for (const sql::SqlParameter& parameter : command.Parameters) {
        const std::optional<std::string> pasted = Pasted(parameter.Get());
        if (!pasted || pasted->empty()) continue;
        std::string text = command.Text;
        RemoveAll(text, "CREATE DATABASE [" + *pasted + "]");
        EXPECT_FALSE(HoldsApart(text, *pasted))
            << "The value " << *pasted << " is written into the statement: " << command.Text;
    }
}

bool HasValue(const sql::SqlCommand& command, const sql::SqlParameter::Value& value) {
    return std::any_of(command.Parameters.begin(), command.Parameters.end(),
                       [&value](const sql::SqlParameter& parameter) { return parameter.Get() == value; });
}

}  // namespace

class ScriptedTransaction final : public sql::ISqlTransaction {
public:
    ScriptedTransaction(ScriptedSqlService& service, int connection, std::shared_ptr<bool> inTransaction)
        : service_(service), connection_(connection), inTransaction_(std::move(inTransaction)) {
        *inTransaction_ = true;
    }
    ScriptedTransaction(const ScriptedTransaction&) = delete;
    ScriptedTransaction& operator=(const ScriptedTransaction&) = delete;
    ~ScriptedTransaction() override {
        if (*inTransaction_) End(SqlCall::Kind::Rollback);
    }

    boost::asio::awaitable<void> CommitAsync(core::CancelToken) override {
        End(SqlCall::Kind::Commit);
        co_return;
    }
    boost::asio::awaitable<void> RollbackAsync(core::CancelToken) override {
        End(SqlCall::Kind::Rollback);
        co_return;
    }

private:
    void End(SqlCall::Kind kind) {
        *inTransaction_ = false;
        service_.Record({.What = kind, .Connection = connection_});
    }

    ScriptedSqlService& service_;
    int connection_;
    std::shared_ptr<bool> inTransaction_;
};

class ScriptedConnection final : public sql::ISqlConnection {
public:
    ScriptedConnection(ScriptedSqlService& service, int number) : service_(service), number_(number) {}
    ScriptedConnection(const ScriptedConnection&) = delete;
    ScriptedConnection& operator=(const ScriptedConnection&) = delete;
    ~ScriptedConnection() override {
        --service_.open_;
        service_.Record({.What = SqlCall::Kind::Close, .Connection = number_});
    }

    boost::asio::awaitable<std::int64_t> ExecuteAsync(sql::SqlCommand command, core::CancelToken) override {
        static_cast<void>(service_.Run(number_, *inTransaction_, command));
        co_return 0;
    }
    boost::asio::awaitable<sql::SqlReader> QueryAsync(sql::SqlCommand command, core::CancelToken) override {
        co_return service_.Run(number_, *inTransaction_, command);
    }
    boost::asio::awaitable<std::unique_ptr<sql::ISqlTransaction>> BeginTransactionAsync(core::CancelToken) override {
        service_.Record({.What = SqlCall::Kind::Begin, .Connection = number_});
        if (service_.beginFailure_) std::rethrow_exception(service_.beginFailure_);
        co_return std::make_unique<ScriptedTransaction>(service_, number_, inTransaction_);
    }
    const std::string& ServerVersion() const noexcept override { return version_; }

private:
    ScriptedSqlService& service_;
    int number_;
    std::shared_ptr<bool> inTransaction_ = std::make_shared<bool>(false);
    std::string version_ = "16.00.1000";
};

void ScriptedSqlService::FailOpen(const std::string& database, std::exception_ptr failure, int times) {
    const std::lock_guard lock(mutex_);
    std::vector<std::exception_ptr>& failures = openFailures_[database];
    failures.insert(failures.end(), static_cast<std::size_t>(times), std::move(failure));
}

void ScriptedSqlService::Answer(std::string fragment, sql::SqlReader rows) {
    const std::lock_guard lock(mutex_);
    script_.push_back({std::move(fragment), std::move(rows), nullptr});
}

void ScriptedSqlService::AnswerFor(std::string fragment, sql::SqlParameter::Value parameter, sql::SqlReader rows) {
    const std::lock_guard lock(mutex_);
    script_.push_back({std::move(fragment), std::move(rows), nullptr, std::move(parameter)});
}

void ScriptedSqlService::Fail(std::string fragment, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    script_.push_back({std::move(fragment), {}, std::move(failure)});
}

std::vector<SqlCall> ScriptedSqlService::Statements() const {
    const std::lock_guard lock(mutex_);
    std::vector<SqlCall> statements;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(statements),
                 [](const SqlCall& call) { return call.What == SqlCall::Kind::Statement; });
    return statements;
}

std::size_t ScriptedSqlService::Count(SqlCall::Kind kind) const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [kind](const SqlCall& call) { return call.What == kind; }));
}

boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> ScriptedSqlService::OpenAsync(
    const sql::SqlTarget& target, core::CancelToken) {
    const std::unique_lock lock(mutex_);
    std::vector<std::exception_ptr>& failures = openFailures_[target.Database];
    if (!failures.empty()) {
        const std::exception_ptr failure = failures.front();
        failures.erase(failures.begin());
        Record({.What = SqlCall::Kind::Open, .Database = target.Database});
        std::rethrow_exception(failure);
    }
    ++open_;
    Record({.What = SqlCall::Kind::Open, .Connection = ++opened_, .Database = target.Database});
    co_return std::make_unique<ScriptedConnection>(*this, opened_);
}

void ScriptedSqlService::HoldNext(std::string fragment, std::optional<sql::SqlParameter::Value> parameter) {
    const std::lock_guard lock(holdMutex_);
    holdNext_ = std::move(fragment);
    holdParameter_ = std::move(parameter);
    released_ = false;
}

void ScriptedSqlService::Release() {
    const std::lock_guard lock(holdMutex_);
    holdNext_.reset();
    released_ = true;
    holdChanged_.notify_all();
}

bool ScriptedSqlService::Holding() const {
    const std::lock_guard lock(holdMutex_);
    return holding_;
}

void ScriptedSqlService::WaitIfHeld(const sql::SqlCommand& command) {
    std::unique_lock lock(holdMutex_);
    if (!holdNext_ || command.Text.find(*holdNext_) == std::string::npos) return;
    if (holdParameter_ && !HasValue(command, *holdParameter_)) return;
    holdNext_.reset();
    holding_ = true;
    holdChanged_.wait(lock, [this] { return released_; });
    holding_ = false;
}

sql::SqlReader ScriptedSqlService::Run(int connection, bool inTransaction, const sql::SqlCommand& command) {
    ExpectValuesOnlyAsParameters(command);
    // A held statement answers as the script stood when it ran, however the script changed since.
    sql::SqlReader rows;
    std::exception_ptr failure;
    {
        const std::lock_guard lock(mutex_);
        Record({.What = SqlCall::Kind::Statement,
                .Connection = connection,
                .Text = command.Text,
                .Parameters = command.Parameters,
                .Timeout = command.Timeout,
                .InTransaction = inTransaction});
        const auto entry = std::find_if(script_.rbegin(), script_.rend(), [&](const Entry& candidate) {
            return command.Text.find(candidate.Fragment) != std::string::npos &&
                   (!candidate.Parameter || HasValue(command, *candidate.Parameter));
        });
        if (entry != script_.rend()) {
            rows = entry->Rows;
            failure = entry->Failure;
        }
    }
    WaitIfHeld(command);
    if (failure) std::rethrow_exception(failure);
    return rows;
}

sql::SqlReader IntRows(std::vector<std::optional<std::int64_t>> values) {
    std::vector<std::vector<sql::SqlReader::Cell>> rows;
    for (const std::optional<std::int64_t>& value : values) {
        rows.push_back({value ? sql::SqlReader::Cell(*value) : sql::SqlReader::Cell()});
    }
    return sql::SqlReader({"value"}, std::move(rows));
}

std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace wrenhold::monitor::testing
