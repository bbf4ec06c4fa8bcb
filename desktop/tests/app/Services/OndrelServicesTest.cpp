#include "app/Services/OndrelServices.h"

#include "app/Services/ServicesTesting.h"
#include "assistant/AssistantService.h"
#include "common/Dialogs/IDialogService.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/OndrelProber.h"
#include "engine/project/OndrelException.h"
#include "engine/store/OndrelStore.h"
#include "monitor/MonitorException.h"
#include "monitor/MonitorSqlServices.h"
#include "qtsupport/Gate.h"
#include "support/ScriptedSqlService.h"
#include "support/StoreFailures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::desktop::testing {
namespace {

using namespace std::chrono;
using core::identity::ITokenCredential;
using monitor::MonitorSignIn;
using monitor::WatchedServer;
using monitor::testing::IntRows;
using monitor::testing::ScriptedSqlService;
using monitor::testing::SqlCall;
using monitor::testing::SqlError;
using ondrel::OndrelProject;
using ondrel::StoredReport;

const system_clock::time_point Now = sys_days{2026y / December / 17} + 9h;
const system_clock::time_point From = Now - 24h;

constexpr const char* ReportRead = "FROM wrenhold.OndrelHostReport";
constexpr const char* StoreLock = "sp_getapplock";

WatchedServer StoreServer(MonitorSignIn signIn, std::optional<std::string> clientId = std::nullopt) {
    const sql::SqlSignIn target = signIn == MonitorSignIn::Windows    ? sql::SqlSignIn::Windows
                                  : signIn == MonitorSignIn::SqlLogin ? sql::SqlSignIn::SqlLogin
                                                                      : sql::SqlSignIn::Entra;
    WatchedServer server;
    server.Name = "History store";
    server.Target = {.Server = "sql01", .Database = "Shop", .SignIn = target, .TrustServerCertificate = false,
                     .UserName = signIn == MonitorSignIn::SqlLogin ? std::optional<std::string>("ops") : std::nullopt};
    server.SignIn = signIn;
    server.ClientId = std::move(clientId);
    return server;
}

OndrelProject Project(std::string path, std::optional<WatchedServer> store = std::nullopt) {
    OndrelProject project;
    project.Path = std::move(path);
    project.Name = "Shop";
    project.Store = std::move(store);
    return project;
}

sql::SqlReader OneReport() {
    return {{"ReportId", "ReportedUtc", "From", "Report"},
            {{std::int64_t{9}, floor<sql::SqlTicks>(Now - 1h), std::string("10.0.0.5"), std::string("null")}}};
}

class OndrelServicesTest : public ::testing::Test, protected ServicesFakes<> {
protected:
    OndrelServicesParts Parts() {
        OndrelServicesParts parts = CommonParts();
        parts.Account = [this](core::CancelToken token) -> QCoro::Task<std::shared_ptr<ITokenCredential>> {
            ++credentialAsks_;
            if (accountGate_ != nullptr) co_await accountGate_->PassAsync();
            token.ThrowIfCancellationRequested();
            if (accountFailure_) throw monitor::MonitorException(*accountFailure_);
            co_return std::shared_ptr<ITokenCredential>(credential_);
        };
        parts.Sql = [this](std::shared_ptr<ITokenCredential> credential) -> std::shared_ptr<monitor::ISqlService> {
            madeWith_.push_back(credential);
            return sql_;
        };
        parts.ManagedIdentitySql = [this] {
            ++managedMade_;
            return std::make_unique<monitor::MonitorSqlServices>(
                monitor::SqlOpener{}, [] { return std::shared_ptr<ITokenCredential>(); },
                [this](const std::optional<std::string>&) { return credential_; }, &passwords_);
        };
        parts.Clock = [] { return Now; };
        return parts;
    }

    std::vector<StoredReport> Reports(const OndrelProject& project, core::CancelToken token = {}) {
        return Await(hub_.ReportsAsync(project, "ondrel:shop|web-1", From, Now, 50, std::move(token)));
    }
    // The store runs that made its tables: each takes the base store's lock first.
    std::size_t Ensures() const {
        std::size_t count = 0;
        for (const SqlCall& call : sql_->Statements()) {
            if (call.Text.find("N'wrenhold.store'") != std::string::npos) ++count;
        }
        return count;
    }
    std::size_t ReportReads() const {
        std::size_t count = 0;
        for (const SqlCall& call : sql_->Statements()) {
            if (call.Text.find(ReportRead) != std::string::npos && call.Text.find("SELECT") != std::string::npos) {
                ++count;
            }
        }
        return count;
    }
    // A store without tables answers the ensure run as an empty database does.
    void ScriptEmptyStore() const {
        sql_->Answer(StoreLock, IntRows({0}));
        sql_->Answer("OBJECT_ID(N'wrenhold.StoreVersion')", IntRows({4}));
        sql_->Answer("OBJECT_ID(N'wrenhold.OndrelVersion')", IntRows({std::nullopt}));
    }

    std::shared_ptr<ITokenCredential> credential_ = std::make_shared<FixedCredential>();
    wrenhold::testing::Gate* accountGate_ = nullptr;
    std::optional<std::string> accountFailure_;
    int credentialAsks_ = 0;
    std::vector<std::shared_ptr<ITokenCredential>> madeWith_;
    int managedMade_ = 0;
    OndrelServices hub_{Parts()};
};

TEST_F(OndrelServicesTest, EachProjectFileHasAProberOfItsOwnKeyedByItsFullPath) {
    // A prober remembers what its checks saw, so files of one name in two folders must not share one.
    ondrel::OndrelProber& shop = hub_.ProberFor(Project("/srv/a/x.ondrel.json"));

    EXPECT_EQ(&hub_.ProberFor(Project("/srv/b/../a/./x.ondrel.json")), &shop);
    EXPECT_NE(&hub_.ProberFor(Project("/srv/b/x.ondrel.json")), &shop);
    EXPECT_NE(&hub_.ProberFor(Project("/srv/a/X.ondrel.json")), &shop);
    EXPECT_EQ(hub_.ProberCount(), 3U);

    // A relative path is taken against the current folder.
    const std::string here = (std::filesystem::current_path() / "x.ondrel.json").string();
    EXPECT_EQ(&hub_.ProberFor(Project("x.ondrel.json")), &hub_.ProberFor(Project(here)));
    EXPECT_EQ(hub_.ProberCount(), 4U);
}

TEST_F(OndrelServicesTest, TheCheckFunctionRunsTheProberMadeForTheFile) {
    // A password that is not saved is reported with the command that saves it, which names the
    // project file the prober was made for, and the check carries the hub's clock.
    const auto check = hub_.ProbeFor(Project("/srv/a/Shop.ondrel.json"));
    const auto same = hub_.ProbeFor(Project("/srv/a/../a/Shop.ondrel.json"));
    const ondrel::OndrelMonitor monitor{.Name = "web", .Address = "http://127.0.0.1:9/", .User = "ops"};
    // Asking for the function makes no prober on the asking thread; the first check does.
    EXPECT_EQ(hub_.ProberCount(), 0U);

    const ondrel::OndrelCheck result = runtime_.RunSync(check(monitor, {}));
    static_cast<void>(runtime_.RunSync(same(monitor, {})));

    EXPECT_EQ(result.CheckedUtc, Now);
    EXPECT_FALSE(result.Up);
    EXPECT_NE(result.Summary.find("--project Shop.ondrel.json"), std::string::npos) << result.Summary;
    EXPECT_EQ(hub_.ProberCount(), 1U);
}

TEST_F(OndrelServicesTest, TheProberKeepsAConnectionForEveryServerOfTheProjectAsItIsNow) {
    // More servers than a prober's pool keeps unless it is sized for them.
    constexpr int Hosts = 60;
    core::http::testing::TestHttpServer server(core::http::testing::Answering(200, "OK", "hello"));
    std::vector<ondrel::OndrelMonitor> monitors;
    for (int host = 0; host < Hosts; ++host) {
        const std::string name = "h" + std::to_string(host) + ".localhost";
        monitors.push_back(ondrel::OndrelMonitor{.Name = name, .Address = server.Url("/", name)});
    }
    // The prober is made for the project before its monitors were added.
    ondrel::OndrelProject project = Project("/srv/a/Shop.ondrel.json");
    EXPECT_TRUE(runtime_.RunSync(hub_.ProbeFor(project)(monitors.front(), {})).Up);

    project.Monitors = monitors;
    const auto check = hub_.ProbeFor(project);
    for (int round = 0; round < 2; ++round) {
        for (const ondrel::OndrelMonitor& monitor : monitors) {
            EXPECT_TRUE(runtime_.RunSync(check(monitor, {})).Up);
        }
    }

    EXPECT_EQ(server.Accepts(), Hosts);
    EXPECT_EQ(hub_.ProberCount(), 1U);
}

TEST_F(OndrelServicesTest, AProbeOverrideIsGivenForEveryProjectAndNoProberIsMade) {
    int checks = 0;
    OndrelServicesParts parts = Parts();
    parts.ProbeOverride = [&checks](const ondrel::OndrelMonitor& monitor,
                                    core::CancelToken) -> boost::asio::awaitable<ondrel::OndrelCheck> {
        ++checks;
        co_return ondrel::OndrelCheck{.Monitor = monitor, .CheckedUtc = Now, .Up = true, .Summary = "Scripted."};
    };
    OndrelServices hub(std::move(parts));

    const ondrel::OndrelCheck result =
        runtime_.RunSync(hub.ProbeFor(Project("/srv/Shop.ondrel.json"))(ondrel::OndrelMonitor{.Name = "web"}, {}));

    EXPECT_EQ(result.Summary, "Scripted.");
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(hub.ProberCount(), 0U);
}

TEST_F(OndrelServicesTest, OnlyAnEntraStoreAsksTheAccountForItsCredential) {
    struct Case {
        const char* Name;
        std::optional<WatchedServer> Store;
        int CredentialAsks;
        // The credentials the SQL services were made with, in order.
        std::vector<bool> WithCredential;
    };
    const std::vector<Case> cases{
        {"no store", std::nullopt, 0, {}},
        {"Windows", StoreServer(MonitorSignIn::Windows), 0, {false}},
        {"SQL login", StoreServer(MonitorSignIn::SqlLogin), 0, {false}},
        {"managed identity", StoreServer(MonitorSignIn::ManagedIdentity), 0, {false}},
        {"Entra", StoreServer(MonitorSignIn::Entra), 1, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        credentialAsks_ = 0;
        madeWith_.clear();

        const auto store = Await(hub_.StoreAsync(Project("/srv/Shop.ondrel.json", c.Store), {}));

        EXPECT_EQ(store != nullptr, c.Store.has_value());
        if (store) {
            EXPECT_EQ(store->Target(), c.Store->Target);
        }
        EXPECT_EQ(credentialAsks_, c.CredentialAsks);
        std::vector<bool> withCredential;
        for (const auto& credential : madeWith_) {
            withCredential.push_back(credential != nullptr);
            if (credential) {
                EXPECT_EQ(credential, credential_);
            }
        }
        EXPECT_EQ(withCredential, c.WithCredential);
    }
    EXPECT_TRUE(sql_->Calls().empty()) << "making a store opened a connection";
}

TEST_F(OndrelServicesTest, EachServerGetsTheServiceOfItsSignIn) {
    auto entraService = std::make_shared<ScriptedSqlService>();
    OndrelServicesParts parts = Parts();
    parts.Sql = [this, entraService](std::shared_ptr<ITokenCredential> credential)
        -> std::shared_ptr<monitor::ISqlService> { return credential ? entraService : sql_; };
    OndrelServices hub(std::move(parts));
    const WatchedServer entra = StoreServer(MonitorSignIn::Entra);
    const WatchedServer managed = StoreServer(MonitorSignIn::ManagedIdentity, "client-1");

    const auto choose = Await(hub.SqlForAsync({entra, StoreServer(MonitorSignIn::Windows), managed}, {}));

    EXPECT_EQ(&choose(entra), entraService.get());
    EXPECT_EQ(&choose(StoreServer(MonitorSignIn::Windows)), sql_.get());
    EXPECT_EQ(&choose(StoreServer(MonitorSignIn::SqlLogin)), sql_.get());
    monitor::ISqlService& managedService = choose(managed);
    EXPECT_NE(&managedService, sql_.get());
    EXPECT_NE(&managedService, entraService.get());
    EXPECT_EQ(&choose(managed), &managedService);
    EXPECT_EQ(managedMade_, 1);

    // Without an Entra server in the list there is no Entra service: an Entra server gets the plain one.
    const auto plain = Await(hub.SqlForAsync({StoreServer(MonitorSignIn::Windows)}, {}));
    EXPECT_EQ(&plain(entra), sql_.get());
    EXPECT_EQ(credentialAsks_, 1);
}

TEST_F(OndrelServicesTest, TheAccountsFailureReachesTheCaller) {
    accountFailure_ = "Sign in to Wrenhold first.";

    EXPECT_THROW(
        {
            try {
                static_cast<void>(Reports(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Entra))));
            } catch (const monitor::MonitorException& failure) {
                EXPECT_STREQ(failure.what(), "Sign in to Wrenhold first.");
                throw;
            }
        },
        monitor::MonitorException);
    EXPECT_TRUE(sql_->Calls().empty());
}

TEST_F(OndrelServicesTest, ReportsAreReadFromTheProjectsStore) {
    sql_->Answer(ReportRead, OneReport());

    const std::vector<StoredReport> reports =
        Reports(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Windows)));

    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].ReportId, 9);
    EXPECT_EQ(Ensures(), 0U);
}

TEST_F(OndrelServicesTest, AProjectWithoutAStoreHasNoReports) {
    EXPECT_TRUE(Reports(Project("/srv/Shop.ondrel.json")).empty());
    EXPECT_TRUE(madeWith_.empty());
    EXPECT_TRUE(sql_->Calls().empty());
}

TEST_F(OndrelServicesTest, AStoreWithoutItsTablesIsMadeAndReadOnceMore) {
    ScriptEmptyStore();
    sql_->Answer(ReportRead, OneReport());
    sql_->FailOpen("Shop", SqlError(208, "Invalid object name 'wrenhold.OndrelHostReport'."));

    const std::vector<StoredReport> reports =
        Reports(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Windows)));

    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(Ensures(), 1U);
    EXPECT_EQ(ReportReads(), 1U);  // the first read failed when it opened its connection
}

TEST_F(OndrelServicesTest, OnlyTheFirstMissingTableIsMadeGood) {
    struct Case {
        const char* Name;
        int Number;
        std::size_t Ensures;
        std::size_t Reads;
    };
    const std::vector<Case> cases{
        {"a table still missing after making the store", 208, 1, 2},
        {"a missing column", 207, 0, 1},
        {"another error", 245, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        sql_ = std::make_shared<ScriptedSqlService>();
        ScriptEmptyStore();
        sql_->Fail(ReportRead, SqlError(c.Number));

        const auto failure = monitor::testing::FailureOf<ondrel::OndrelException>(
            [&] { static_cast<void>(Reports(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Windows)))); },
            "an OndrelException");

        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(monitor::testing::InnerNumber(*failure), c.Number);
        EXPECT_EQ(Ensures(), c.Ensures);
        EXPECT_EQ(ReportReads(), c.Reads);
    }
}

TEST_F(OndrelServicesTest, AFailureToMakeTheStoreReachesTheCaller) {
    sql_->Fail(ReportRead, SqlError(208));
    sql_->Fail(StoreLock, SqlError(1222, "Lock request time out period exceeded."));

    const auto failure = monitor::testing::FailureOf<core::UserException>(
        [&] { static_cast<void>(Reports(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Windows)))); },
        "the store's failure");

    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(std::string(failure->what()).find("Could not make the history store in Shop"), std::string::npos)
        << failure->what();
    EXPECT_EQ(ReportReads(), 1U);
}

TEST_F(OndrelServicesTest, AReportsOverrideAnswersInsteadOfTheStore) {
    OndrelServicesParts parts = Parts();
    parts.ReportsOverride = [](const OndrelProject&, std::string key, system_clock::time_point,
                               system_clock::time_point, std::int32_t most,
                               core::CancelToken) -> QCoro::Task<std::vector<StoredReport>> {
        co_return std::vector<StoredReport>(static_cast<std::size_t>(most), StoredReport{.From = key});
    };
    OndrelServices hub(std::move(parts));

    const auto reports = Await(hub.ReportsAsync(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Entra)),
                                                "ondrel:shop|web-1", From, Now, 2, {}));

    EXPECT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0].From, "ondrel:shop|web-1");
    EXPECT_EQ(credentialAsks_, 0);
    EXPECT_TRUE(sql_->Calls().empty());
}

TEST_F(OndrelServicesTest, CancellingWhileTheAccountAnswersEndsTheReadWithoutTouchingTheStore) {
    wrenhold::testing::Gate gate;
    accountGate_ = &gate;
    core::CancelSource cancel;

    const auto read = Start(hub_.ReportsAsync(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Entra)),
                                              "ondrel:shop|web-1", From, Now, 50, cancel.Token()));
    cancel.Cancel();
    gate.Open();

    EXPECT_THROW(static_cast<void>(Finish(read)), core::OperationCanceledException);
    EXPECT_TRUE(madeWith_.empty());
}

TEST_F(OndrelServicesTest, CancellingAReadEndsItAtOnce) {
    core::CancelSource cancel;
    cancel.Cancel();

    EXPECT_THROW(static_cast<void>(Reports(Project("/srv/Shop.ondrel.json", StoreServer(MonitorSignIn::Windows)),
                                           cancel.Token())),
                 core::OperationCanceledException);
}

TEST_F(OndrelServicesTest, ThePasswordsAreAskedThroughTheWindowsAndKeptInTheHubsPasswords) {
    windows_.Answers.push_back(SqlPasswordAnswer{.Password = "secret", .Remember = false});

    EXPECT_TRUE(Await(hub_.EnsurePasswordsAsync({StoreServer(MonitorSignIn::SqlLogin)}, "to read the history")));

    ASSERT_EQ(windows_.Asked.size(), 1U);
    EXPECT_EQ(windows_.Asked[0].Reason, "to read the history");
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "secret");
    EXPECT_EQ(hub_.RememberPassword("sql01", "ops", "other", false), std::nullopt);
    EXPECT_EQ(passwords_.Get("sql01", "ops"), "other");
}

TEST_F(OndrelServicesTest, AServiceNameNoServiceMayHaveFailsOffTheUiThreadAndReachesTheCaller) {
    EXPECT_THROW(static_cast<void>(Await(hub_.ServiceStatusAsync("../shop", {}))), monitor::MonitorException);
}

// The login a read would ask for, as the password prompts tell logins apart; none when it would ask
// nothing.
TEST_F(OndrelServicesTest, ThePasswordToAskIsTheFirstLoginWithoutOne) {
    WatchedServer padded = StoreServer(MonitorSignIn::SqlLogin);
    padded.Target.Server = " sql02 ";
    padded.Target.UserName = " ops ";
    WatchedServer nameless = StoreServer(MonitorSignIn::SqlLogin);
    nameless.Target.UserName = "  ";
    const SqlLogin sql01{.Server = "sql01", .UserName = "ops"};

    EXPECT_EQ(hub_.PasswordToAsk({}), std::nullopt);
    EXPECT_EQ(hub_.PasswordToAsk({StoreServer(MonitorSignIn::Windows), StoreServer(MonitorSignIn::Entra)}), std::nullopt);
    EXPECT_EQ(hub_.PasswordToAsk({nameless}), std::nullopt);
    EXPECT_EQ(hub_.PasswordToAsk({StoreServer(MonitorSignIn::Windows), StoreServer(MonitorSignIn::SqlLogin)}), sql01);
    EXPECT_EQ(hub_.PasswordToAsk({padded, StoreServer(MonitorSignIn::SqlLogin)}),
              (SqlLogin{.Server = "sql02", .UserName = "ops"}));
    passwords_.Set("sql01", "ops", "secret", false);
    EXPECT_EQ(hub_.PasswordToAsk({StoreServer(MonitorSignIn::SqlLogin)}), std::nullopt);
    EXPECT_TRUE(windows_.Asked.empty());
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(OndrelServicesTest, AHubGivenNoAssistantMakesItsOwnOverTheUsersDataFolder) {
    const std::filesystem::path data = folder_.Path() / "data";
    std::shared_ptr<assistant::AssistantService> own;
    {
        const ScopedVariable dataHome("XDG_DATA_HOME", data.string());
        OndrelServicesParts parts = Parts();
        parts.Assistant = nullptr;
        const OndrelServices hub(std::move(parts));
        own = hub.Assistant();
    }

    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Settings().Path(), data / "Wrenhold" / "assistant.json");
    EXPECT_FALSE(std::filesystem::exists(data)) << "making the assistant wrote into the data folder";
    // A hub given an assistant keeps it.
    EXPECT_EQ(hub_.Assistant(), assistant_);
}

}  // namespace
}  // namespace wrenhold::desktop::testing
