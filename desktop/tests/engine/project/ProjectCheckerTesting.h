#pragma once

// Stand-ins for what the test-project runner reaches: a SQL service whose open and query can be told
// what to do, a check function that records how the checks ran, and a secret store that counts its
// lookups or cannot be read.

#include "core/runtime/Async.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/ISecretStore.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelMonitor.h"
#include "monitor/HealthState.h"
#include "monitor/ISqlService.h"
#include "sql/ISqlConnection.h"
#include "sql/SqlException.h"
#include "support/MemorySecretStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::ondrel::testing {

using boost::asio::awaitable;
using namespace std::chrono_literals;

// What happened, in order, across the store, the checks and the secret lookups.
class EventLog {
public:
    void Add(std::string event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    [[nodiscard]] std::vector<std::string> Events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// One step of the fake SQL service: what its open or its query does before it succeeds.
using SqlStep = std::function<awaitable<void>(core::CancelToken)>;

inline awaitable<void> NothingAsync(core::CancelToken) { co_return; }

inline awaitable<void> RethrowAsync(std::exception_ptr failure) {
    std::rethrow_exception(failure);
    co_return;
}

template <typename Exception>
SqlStep Throws(Exception failure) {
    return [failure = std::make_exception_ptr(std::move(failure))](core::CancelToken) { return RethrowAsync(failure); };
}

inline awaitable<void> WaitForCancellationAsync(core::CancelToken token) { co_await core::DelayAsync(1h, std::move(token)); }

// Waits for the cancellation and then reports it as a SQL failure, as a careless driver might.
inline awaitable<void> CancellationAsSqlErrorAsync(core::CancelToken token) {
    try {
        co_await core::DelayAsync(1h, token);
    } catch (const core::OperationCanceledException&) {
    }
    throw sql::SqlException("Operation canceled", "HY008", 0);
}

class FakeSqlService final : public monitor::ISqlService {
public:
    explicit FakeSqlService(EventLog& log) : log_(log) {}

    SqlStep OnOpen = NothingAsync;
    SqlStep OnQuery = NothingAsync;

    [[nodiscard]] std::vector<sql::SqlTarget> Targets() const {
        const std::lock_guard lock(mutex_);
        return targets_;
    }
    [[nodiscard]] int OpenConnections() const noexcept { return open_; }

    awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(const sql::SqlTarget& target,
                                                              core::CancelToken token) override {
        {
            const std::lock_guard lock(mutex_);
            targets_.push_back(target);
        }
        log_.Add("open " + target.Server);
        co_await OnOpen(token);
        co_return std::make_unique<Connection>(*this);
    }

private:
    class Connection final : public sql::ISqlConnection {
    public:
        explicit Connection(FakeSqlService& service) : service_(service) { ++service_.open_; }
        ~Connection() override {
            --service_.open_;
            service_.log_.Add("close");
        }
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        awaitable<sql::SqlReader> QueryAsync(sql::SqlCommand command, core::CancelToken token) override {
            service_.log_.Add("query " + command.Text);
            co_await service_.OnQuery(token);
            co_return sql::SqlReader({""}, {{std::int64_t{1}}});
        }
        awaitable<std::int64_t> ExecuteAsync(sql::SqlCommand, core::CancelToken) override {
            throw std::logic_error("The store test only reads.");
        }
        awaitable<std::unique_ptr<sql::ISqlTransaction>> BeginTransactionAsync(core::CancelToken) override {
            throw std::logic_error("The store test only reads.");
        }
        const std::string& ServerVersion() const noexcept override { return version_; }

    private:
        FakeSqlService& service_;
        std::string version_ = "16.00.1000";
    };

    EventLog& log_;
    mutable std::mutex mutex_;
    std::vector<sql::SqlTarget> targets_;
    std::atomic<int> open_ = 0;
};

// How one monitor's check behaves.
struct CheckPlan {
    std::chrono::milliseconds Hold = 5ms;  // how long the check takes
    monitor::HealthState State = monitor::HealthState::Ok;
    bool Throws = false;                // the check function itself fails after Hold
    bool WaitsForCancellation = false;  // the check never ends on its own
};

// A check function that records which checks ran, in what order they started and ended, and how
// many ran at once.
class CheckRecorder {
public:
    explicit CheckRecorder(EventLog& log) : log_(log) {}

    std::map<std::string, CheckPlan> Plans;  // by monitor name; the others take the default plan

    [[nodiscard]] std::function<awaitable<OndrelCheck>(const OndrelMonitor&, core::CancelToken)> Function() {
        return [this](const OndrelMonitor& monitor, core::CancelToken token) { return CheckAsync(monitor, token); };
    }

    [[nodiscard]] std::vector<std::string> Started() const { return Read(&CheckRecorder::started_); }
    [[nodiscard]] std::vector<std::string> Ended() const { return Read(&CheckRecorder::ended_); }
    [[nodiscard]] std::vector<std::string> Cancelled() const { return Read(&CheckRecorder::cancelled_); }
    [[nodiscard]] int Peak() const {
        const std::lock_guard lock(mutex_);
        return peak_;
    }
    [[nodiscard]] int Running() const {
        const std::lock_guard lock(mutex_);
        return running_;
    }

private:
    awaitable<OndrelCheck> CheckAsync(const OndrelMonitor& monitor, core::CancelToken token) {
        const auto found = Plans.find(monitor.Name);
        const CheckPlan plan = found == Plans.end() ? CheckPlan{} : found->second;
        Begin(monitor.Name);
        try {
            co_await core::DelayAsync(plan.WaitsForCancellation ? 1h : plan.Hold, token);
        } catch (const core::OperationCanceledException&) {
            End(monitor.Name, true);
            throw;
        }
        End(monitor.Name, false);
        if (plan.Throws) throw std::runtime_error("The probe of " + monitor.Name + " crashed.");
        co_return OndrelCheck{.Monitor = monitor,
                              .State = plan.State,
                              .Up = plan.State == monitor::HealthState::Ok,
                              .Summary = "checked"};
    }

    void Begin(const std::string& name) {
        log_.Add("check " + name);
        const std::lock_guard lock(mutex_);
        started_.push_back(name);
        peak_ = std::max(peak_, ++running_);
    }

    void End(const std::string& name, bool cancelled) {
        const std::lock_guard lock(mutex_);
        --running_;
        ended_.push_back(name);
        if (cancelled) cancelled_.push_back(name);
    }

    [[nodiscard]] std::vector<std::string> Read(std::vector<std::string> CheckRecorder::*list) const {
        const std::lock_guard lock(mutex_);
        return this->*list;
    }

    EventLog& log_;
    mutable std::mutex mutex_;
    std::vector<std::string> started_;
    std::vector<std::string> ended_;
    std::vector<std::string> cancelled_;
    int running_ = 0;
    int peak_ = 0;
};

// An in-memory secret store that logs each lookup, or fails every one as a broken keyring would.
class LookupLoggingStore final : public core::ISecretStore {
public:
    explicit LookupLoggingStore(EventLog& log) : log_(log) {}

    bool Broken = false;
    wrenhold::testing::MemorySecretStore Saved;

    std::optional<std::string> Get(std::string_view name, const core::CancelToken& token = {}) override {
        log_.Add("secret " + std::string(name));
        if (Broken) throw std::runtime_error("The keyring is broken.");
        return Saved.Get(name, token);
    }
    void Set(std::string_view name, std::string_view secret, const core::CancelToken& token = {}) override {
        Saved.Set(name, secret, token);
    }
    bool Remove(std::string_view name, const core::CancelToken& token = {}) override {
        return Saved.Remove(name, token);
    }

private:
    EventLog& log_;
};

}  // namespace wrenhold::ondrel::testing
