#include "engine/project/OndrelProjectChecker.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/Runtime.h"
#include "engine/project/ProjectCheckerTesting.h"
#include "monitor/SqlPasswordRequiredException.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using core::CancelSource;
using core::CancelToken;
using core::OperationCanceledException;
using monitor::HealthState;
using monitor::SqlPasswordRequiredException;
using monitor::WatchedServer;
using monitor::alerts::AlertChannel;
using monitor::alerts::AlertChannelKind;
using monitor::alerts::AlertSecrets;
using namespace wrenhold::ondrel::testing;  // the stand-ins, not GoogleTest

const WatchedServer Store{
    .Name = "History store",
    .Target = {.Server = "db.example.test",
               .Database = "wrenhold",
               .SignIn = sql::SqlSignIn::SqlLogin,
               .TrustServerCertificate = false,
               .UserName = "sa"},
    .SignIn = monitor::MonitorSignIn::SqlLogin,
    .ClientId = std::nullopt,
    .Group = std::nullopt,
};

const AlertChannel MailWithoutUser{.Name = "Desk", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test"};
const AlertChannel MailWithUser{
    .Name = "Ops mail", .Kind = AlertChannelKind::Email, .SmtpServer = "smtp.example.test", .User = "alerts"};
const AlertChannel Slack{.Name = "Ops", .Kind = AlertChannelKind::Slack};
const AlertChannel Teams{.Name = "Team", .Kind = AlertChannelKind::Teams};

std::string MonitorName(int number) { return fmt::format("Monitor {:02}", number); }

std::vector<std::string> MonitorNames(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(MonitorName(i));
    return names;
}

OndrelProject ProjectOf(int monitors, std::int32_t atATime = OndrelSettings::DefaultAtATime,
                        std::optional<WatchedServer> store = std::nullopt, std::vector<AlertChannel> channels = {}) {
    std::vector<OndrelMonitor> list;
    for (const std::string& name : MonitorNames(monitors)) {
        list.push_back({.Name = name, .Kind = OndrelKind::Ping, .Address = "host.example.test"});
    }
    OndrelProject project;
    project.Path = "shop.ondrel.json";
    project.Name = "Shop";
    project.Store = std::move(store);
    project.Monitors = std::move(list);
    project.Settings.AtATime = atATime;
    project.Alerts.Channels = std::move(channels);
    return project;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NamesOf(const SharedList<OndrelCheck>& checks) {
    std::vector<std::string> names;
    for (const OndrelCheck& check : checks) names.push_back(check.Monitor.Name);
    return names;
}

class OndrelProjectCheckerTest : public ::testing::Test {
protected:
    EventLog log_;
    FakeSqlService service_{log_};
    CheckRecorder checks_{log_};
    std::shared_ptr<LookupLoggingStore> secretStore_ = std::make_shared<LookupLoggingStore>(log_);
    std::shared_ptr<AlertSecrets> secrets_ = std::make_shared<AlertSecrets>(secretStore_);
    std::vector<WatchedServer> opened_;
    core::Runtime runtime_;

    OndrelProjectChecker Checker(std::optional<std::string> serviceName = std::nullopt) {
        return OndrelProjectChecker(
            [this](const WatchedServer& server) -> monitor::ISqlService& {
                opened_.push_back(server);
                return service_;
            },
            checks_.Function(), secrets_, std::move(serviceName));
    }

    OndrelProjectCheck Check(const OndrelProject& project, CancelToken token = {}) {
        const OndrelProjectChecker checker = Checker();
        return runtime_.RunSync(checker.CheckAsync(project, std::move(token)));
    }

    std::optional<std::string> Problem(const OndrelProjectChecker& checker, CancelToken token = {}) {
        return runtime_.RunSync(checker.ProblemAsync(Store, std::move(token)));
    }

    std::size_t Lookups() const {
        const std::vector<std::string> events = log_.Events();
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const std::string& event) {
            return event.starts_with("secret ");
        }));
    }
};

// The store test.

TEST_F(OndrelProjectCheckerTest, AStoreThatAnswersHasNoProblemAndItsConnectionIsClosed) {
    EXPECT_EQ(Problem(Checker()), std::nullopt);
    EXPECT_EQ(log_.Events(), (std::vector<std::string>{"open db.example.test", "query SELECT 1", "close"}));
    ASSERT_EQ(opened_.size(), 1U);
    EXPECT_EQ(opened_[0], Store);
    EXPECT_EQ(service_.Targets(), std::vector<sql::SqlTarget>{Store.Target});
}

TEST_F(OndrelProjectCheckerTest, APasswordTheStoreLacksIsWordedWithTheCommandThatSavesIt) {
    const struct {
        const char* Name;
        bool Refused;
        std::optional<std::string> Service;
        std::string UserName;
        std::string Expected;
    } cases[] = {
        {"not saved", false, std::nullopt, "sa",
         "The password for sa is not saved. Save it with: wrenhold monitor password --server db.example.test "
         "--user sa"},
        {"not saved, with a service", false, "wrenhold-ondrel-shop", "sa",
         "The password for sa is not saved. Save it with: wrenhold monitor password --service wrenhold-ondrel-shop "
         "--server db.example.test --user sa"},
        {"refused", true, std::nullopt, "sa",
         "SQL Server refused the saved password for sa. Save it with: wrenhold monitor password --server "
         "db.example.test --user sa"},
        {"refused, with a service", true, "wrenhold-ondrel-shop", "sa",
         "SQL Server refused the saved password for sa. Save it with: wrenhold monitor password --service "
         "wrenhold-ondrel-shop --server db.example.test --user sa"},
        {"a blank service is none", false, "  ", "sa",
         "The password for sa is not saved. Save it with: wrenhold monitor password --server db.example.test "
         "--user sa"},
        {"a user name the shell would split", true, std::nullopt, "o'neil ops",
         "SQL Server refused the saved password for o'neil ops. Save it with: wrenhold monitor password --server "
         "db.example.test --user 'o'\\''neil ops'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        service_.OnOpen = Throws(SqlPasswordRequiredException("db.example.test", c.UserName, c.Refused));
        EXPECT_EQ(Problem(Checker(c.Service)), c.Expected);
    }
}

TEST_F(OndrelProjectCheckerTest, OtherStoreFailuresBecomeProblemsWithoutValuesOrSecrets) {
    const struct {
        const char* Name;
        SqlStep Open;
        SqlStep Query;
        std::string Expected;
    } cases[] = {
        {"a SQL Server error quoting a value",
         Throws(sql::SqlException("Conversion failed when converting the nvarchar value 'hunter2' to data type int.",
                                  "22018", 245)),
         NothingAsync, "Conversion failed when converting the nvarchar value '...' to data type int."},
        {"a SQL Server error naming a password",
         Throws(sql::SqlException("Login failed for Server=db;User Id=sa;Password=hunter2;", "28000", 18456)),
         NothingAsync, "Login failed for Server=db;User Id=sa;Password=***;"},
        {"the query fails", NothingAsync,
         Throws(sql::SqlException("The SELECT permission was denied on the database 'wrenhold'.", "42000", 229)),
         "The SELECT permission was denied on the database 'wrenhold'."},
        {"any other failure", Throws(std::runtime_error("Cannot reach https://sa:hunter2@db.example.test/.")),
         NothingAsync, "Cannot reach https://sa:***@db.example.test/."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        service_.OnOpen = c.Open;
        service_.OnQuery = c.Query;
        EXPECT_EQ(Problem(Checker()), c.Expected);
        EXPECT_EQ(service_.OpenConnections(), 0) << "a connection was left open";
    }
}

TEST_F(OndrelProjectCheckerTest, AStoreThatCannotBeOpenedIsAProblem) {
    const OndrelProjectChecker checker(
        [](const WatchedServer&) -> monitor::ISqlService& {
            throw std::runtime_error("No SQL service for a store that signs in with Password=hunter2.");
        },
        checks_.Function(), secrets_);
    EXPECT_EQ(Problem(checker), "No SQL service for a store that signs in with Password=***");
}

TEST_F(OndrelProjectCheckerTest, TheCallersCancellationOfTheStoreTestIsNeverAProblem) {
    const struct {
        const char* Name;
        SqlStep Open;
        SqlStep Query;
    } cases[] = {
        {"while opening", WaitForCancellationAsync, NothingAsync},
        {"while querying", NothingAsync, WaitForCancellationAsync},
        {"reported by the driver as its own error", NothingAsync, CancellationAsSqlErrorAsync},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        service_.OnOpen = c.Open;
        service_.OnQuery = c.Query;
        CancelSource caller;
        caller.CancelAfter(20ms);
        try {
            const auto problem = Problem(Checker(), caller.Token());
            ADD_FAILURE() << "no cancellation; problem: " << problem.value_or("none");
        } catch (const OperationCanceledException&) {
        }
        EXPECT_EQ(service_.OpenConnections(), 0) << "a connection was left open";
    }
}

// Channels.

TEST_F(OndrelProjectCheckerTest, SavedIsTrueOnlyForASecretTheStoreGives) {
    secrets_->Set(Slack, "https://hooks.example.test/services/T1");
    const OndrelProjectChecker checker = Checker();
    EXPECT_TRUE(checker.Saved(Slack));
    EXPECT_FALSE(checker.Saved(Teams));
    secretStore_->Broken = true;
    EXPECT_FALSE(checker.Saved(Slack));
}

TEST_F(OndrelProjectCheckerTest, EachChannelIsReadyWhenItNeedsNoSecretOrHasItSaved) {
    const struct {
        const char* Name;
        AlertChannel Channel;
        bool SaveSecret;
        bool StoreBroken;
        bool Ready;
        std::size_t Lookups;
    } cases[] = {
        {"e-mail without a user needs no lookup", MailWithoutUser, false, false, true, 0},
        {"e-mail without a user, store broken", MailWithoutUser, false, true, true, 0},
        {"e-mail with a user and its password", MailWithUser, true, false, true, 1},
        {"e-mail with a user, no password", MailWithUser, false, false, false, 1},
        {"Slack without its webhook address", Slack, false, false, false, 1},
        {"Slack with its webhook address", Slack, true, false, true, 1},
        {"Teams with its webhook address", Teams, true, false, true, 1},
        {"Slack whose secret store cannot be read", Slack, true, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto store = std::make_shared<LookupLoggingStore>(log_);
        secretStore_ = store;
        secrets_ = std::make_shared<AlertSecrets>(store);
        if (c.SaveSecret) {
            secrets_->Set(c.Channel, c.Channel.Kind == AlertChannelKind::Email ? "mail password"
                                                                                : "https://hooks.example.test/T1");
        }
        store->Broken = c.StoreBroken;
        const std::size_t before = Lookups();

        const OndrelProjectCheck result = Check(ProjectOf(1, 8, std::nullopt, {c.Channel}));

        ASSERT_EQ(result.Channels.size(), 1U);
        EXPECT_EQ(result.Channels[0], (ProjectChannelCheck{.Channel = c.Channel, .SecretSaved = c.Ready}));
        EXPECT_EQ(result.AllWell(), c.Ready);
        EXPECT_EQ(Lookups() - before, c.Lookups);
    }
}

// Monitors.

TEST_F(OndrelProjectCheckerTest, AtMostAtATimeChecksRunAtOnceAdmittedInListOrder) {
    const struct {
        std::int32_t AtATime;
        int Peak;
    } cases[] = {{0, 1}, {-1, 1}, {1, 1}, {3, 3}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "AtATime " << c.AtATime);
        CheckRecorder recorder(log_);
        // Long enough that every check let in at the start is still running when the last one starts.
        for (const std::string& name : MonitorNames(20)) recorder.Plans[name] = {.Hold = 20ms};
        const OndrelProjectChecker checker(
            [this](const WatchedServer&) -> monitor::ISqlService& { return service_; }, recorder.Function(), secrets_);

        const OndrelProjectCheck result = runtime_.RunSync(checker.CheckAsync(ProjectOf(20, c.AtATime), {}));

        EXPECT_EQ(recorder.Peak(), c.Peak);
        EXPECT_EQ(recorder.Started(), MonitorNames(20));
        EXPECT_EQ(NamesOf(result.Monitors), MonitorNames(20));
    }
}

TEST_F(OndrelProjectCheckerTest, ChecksKeepTheFilesOrderWhenTheLastAnswersFirst) {
    constexpr int Count = 20;
    for (int i = 1; i <= Count; ++i) {
        checks_.Plans[MonitorName(i)] = {.Hold = std::chrono::milliseconds((Count + 1 - i) * 10)};
    }

    const OndrelProjectCheck result = Check(ProjectOf(Count, Count));

    ASSERT_EQ(checks_.Ended().size(), static_cast<std::size_t>(Count));
    EXPECT_EQ(checks_.Ended().front(), MonitorName(Count));
    EXPECT_EQ(NamesOf(result.Monitors), MonitorNames(Count));
}

TEST_F(OndrelProjectCheckerTest, OnlyAFailedCheckSpoilsAllWell) {
    const struct {
        HealthState State;
        bool AllWell;
    } cases[] = {
        {HealthState::Ok, true},          {HealthState::Warning, true}, {HealthState::Critical, true},
        {HealthState::NotAvailable, true}, {HealthState::Failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.State));
        checks_.Plans[MonitorName(2)] = {.State = c.State};
        const OndrelProjectCheck result = Check(ProjectOf(3));
        ASSERT_EQ(result.Monitors.size(), 3U);
        EXPECT_EQ(result.Monitors[1].State, c.State);
        EXPECT_EQ(result.AllWell(), c.AllWell);
    }
}

// The whole test.

TEST_F(OndrelProjectCheckerTest, TheStoreComesFirstThenTheMonitorsThenTheChannels) {
    const OndrelProjectCheck result = Check(ProjectOf(2, 1, Store, {Slack, MailWithoutUser, Teams}));

    EXPECT_EQ(log_.Events(),
              (std::vector<std::string>{"open db.example.test", "query SELECT 1", "close", "check Monitor 01",
                                        "check Monitor 02", "secret monitor-alert:ops", "secret monitor-alert:team"}));
    EXPECT_EQ(result.Store, (ProjectServerCheck{.Server = Store, .IsStore = true, .Problem = std::nullopt}));
    ASSERT_EQ(result.Channels.size(), 3U);
    EXPECT_EQ(result.Channels[0].Channel, Slack);
    EXPECT_EQ(result.Channels[1].Channel, MailWithoutUser);
    EXPECT_EQ(result.Channels[2].Channel, Teams);
}

TEST_F(OndrelProjectCheckerTest, AProjectWithoutAStoreHasNoStoreCheck) {
    const OndrelProjectCheck result = Check(ProjectOf(2, 8, std::nullopt, {MailWithoutUser}));

    EXPECT_EQ(result.Store, std::nullopt);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(result.AllWell());
}

TEST_F(OndrelProjectCheckerTest, AnEmptyProjectIsAllWell) {
    const OndrelProjectCheck result = Check(ProjectOf(0));

    EXPECT_TRUE(result.Monitors.empty());
    EXPECT_TRUE(result.Channels.empty());
    EXPECT_TRUE(result.AllWell());
}

TEST_F(OndrelProjectCheckerTest, AStoreProblemSpoilsAllWellWhileTheRestIsStillTested) {
    service_.OnOpen = Throws(SqlPasswordRequiredException("db.example.test", "sa", false));

    const OndrelProjectCheck result = Check(ProjectOf(3, 8, Store, {MailWithoutUser}));

    ASSERT_TRUE(result.Store.has_value());
    EXPECT_TRUE(result.Store->IsStore);
    EXPECT_FALSE(result.Store->Reached());
    EXPECT_TRUE(result.Store->Problem->starts_with("The password for sa is not saved."));
    EXPECT_EQ(NamesOf(result.Monitors), MonitorNames(3));
    EXPECT_EQ(result.Channels.size(), 1U);
    EXPECT_FALSE(result.AllWell());
}

TEST_F(OndrelProjectCheckerTest, TheCallersCancellationDuringTheStoreTestEndsTheWholeTest) {
    service_.OnOpen = WaitForCancellationAsync;
    CancelSource caller;
    caller.CancelAfter(20ms);

    EXPECT_THROW(Check(ProjectOf(3, 8, Store, {Slack}), caller.Token()), OperationCanceledException);
    EXPECT_TRUE(checks_.Started().empty());
    EXPECT_EQ(Lookups(), 0U);
}

TEST_F(OndrelProjectCheckerTest, TheCallersCancellationDuringTheChecksEndsThemAllBeforeTheTestFails) {
    for (const std::string& name : MonitorNames(6)) checks_.Plans[name] = {.WaitsForCancellation = true};
    CancelSource caller;
    const std::jthread canceller([&] {
        // Once the first two checks run and the other four wait for a slot.
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        while (checks_.Started().size() < 2 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(1ms);
        }
        caller.Cancel();
    });

    EXPECT_THROW(Check(ProjectOf(6, 2, std::nullopt, {Slack}), caller.Token()), OperationCanceledException);

    EXPECT_EQ(checks_.Started(), MonitorNames(2)) << "checks waiting for a slot never start";
    EXPECT_EQ(Sorted(checks_.Cancelled()), checks_.Started());
    EXPECT_EQ(checks_.Running(), 0) << "a check outlived the test";
    EXPECT_EQ(Lookups(), 0U);
}

TEST_F(OndrelProjectCheckerTest, ACheckFunctionThatFailsEndsTheTestWithItsErrorOnceTheOthersHaveStopped) {
    for (const std::string& name : MonitorNames(5)) checks_.Plans[name] = {.WaitsForCancellation = true};
    checks_.Plans[MonitorName(3)] = {.Hold = 50ms, .Throws = true};

    try {
        Check(ProjectOf(5, 8, std::nullopt, {Slack}));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The probe of Monitor 03 crashed.");
    }

    EXPECT_EQ(checks_.Started().size(), 5U);
    EXPECT_EQ(Sorted(checks_.Cancelled()),
              (std::vector<std::string>{"Monitor 01", "Monitor 02", "Monitor 04", "Monitor 05"}));
    EXPECT_EQ(checks_.Running(), 0) << "a check outlived the test";
    EXPECT_EQ(Lookups(), 0U);
}

TEST_F(OndrelProjectCheckerTest, RefusesAMissingPart) {
    const OndrelProjectChecker::StoreOpener opener = [this](const WatchedServer&) -> monitor::ISqlService& {
        return service_;
    };
    const OndrelProjectChecker::CheckFunction check = checks_.Function();
    EXPECT_THROW(OndrelProjectChecker(nullptr, check, secrets_), std::invalid_argument);
    EXPECT_THROW(OndrelProjectChecker(opener, nullptr, secrets_), std::invalid_argument);
    EXPECT_THROW(OndrelProjectChecker(opener, check, nullptr), std::invalid_argument);
    EXPECT_NO_THROW(OndrelProjectChecker(opener, check, secrets_));
}

}  // namespace
}  // namespace wrenhold::ondrel
