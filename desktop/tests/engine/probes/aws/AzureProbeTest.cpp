#include "engine/probes/aws/AzureProbe.h"

#include "AzureFake.h"
#include "engine/probes/TcpTestServer.h"
#include "core/http/HttpClient.h"
#include "core/identity/AuthenticationFailed.h"
#include "core/identity/FakeTokenCredential.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "core/signin/SignInRequiredException.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/project/OndrelException.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <algorithm>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using core::http::testing::ServerRequest;
using core::http::testing::TrustedTestRoot;
using core::identity::ITokenCredential;
using core::identity::testing::FakeTokenCredential;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;
using testing::ArmError;
using testing::ArmJson;
using testing::AzureFake;
using testing::DetailsOf;
using namespace std::chrono_literals;

const std::string Group = "/subscriptions/1/resourceGroups/rg/providers/";
const std::string Machine = Group + "Microsoft.Compute/virtualMachines/vm1";
const std::string App = Group + "Microsoft.Web/sites/shop";
const std::string Account = Group + "Microsoft.Storage/storageAccounts/acct";
const std::string Vault = Group + "Microsoft.KeyVault/vaults/kv";
const std::string Queue = Group + "Microsoft.ServiceBus/namespaces/ns/queues/orders";
const std::string TokenText = "arm-token-that-must-stay-in-its-header";

// "answers 200 in 12 ms" as a pattern.
std::string Answers(int status) { return fmt::format(R"(answers {} in \d+(,\d{{3}})* ms)", status); }

std::string Get(const std::string& path) { return "GET " + path; }
std::string HealthOf(const std::string& id) {
    return "GET " + id + "/providers/Microsoft.ResourceHealth/availabilityStatuses/current";
}

OndrelMonitor Azure(std::string id) {
    return OndrelMonitor{.Name = "resource", .Kind = OndrelKind::Azure, .Address = std::move(id)};
}

std::string PowerView(std::string_view powerCode, std::string_view powerText, std::string_view provisioningCode,
                      std::string_view provisioningText) {
    return ArmJson(200, fmt::format(R"({{"computerName":"vm1-host","statuses":[)"
                                    R"({{"code":"{}","displayStatus":"{}"}},{{"code":"{}","displayStatus":"{}"}}]}})",
                                    provisioningCode, provisioningText, powerCode, powerText));
}

std::string Site(std::string_view state, std::string_view availability, std::string_view host,
                 std::string_view kind = "app") {
    return ArmJson(200, fmt::format(R"({{"kind":"{}","properties":{{"state":"{}","availabilityState":"{}",)"
                                    R"("defaultHostName":"{}"}}}})",
                                    kind, state, availability, host));
}

std::string QueueAnswer(std::string_view status, std::string_view counts) {
    return ArmJson(200, fmt::format(R"({{"properties":{{"status":"{}","countDetails":{}}}}})", status, counts));
}

std::string Health(std::string_view state, std::string_view summary) {
    return ArmJson(200, fmt::format(R"({{"properties":{{"availabilityState":"{}","summary":"{}"}}}})", state, summary));
}

// The probe over a real HTTP client, against Resource Manager on loopback HTTPS, signed in with a
// credential that hands out one fixed token.
class AzureProbeTest : public ::testing::Test {
protected:
    static core::http::HttpClientOptions TrustingTheRoot(const TrustedTestRoot& root) {
        core::http::HttpClientOptions options;
        options.CaFile = root.CaFile();
        return options;
    }

    // Hands out the test's credential and counts its calls.
    AzureCredentialFactory SignIn() {
        return [this](const OndrelMonitor&, core::CancelToken) -> awaitable<std::shared_ptr<ITokenCredential>> {
            ++signIns_;
            co_return credential_;
        };
    }

    ProbeResult Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, std::chrono::system_clock::now(), std::move(cancel)));
    }

    ProbeResult CheckWith(AzureCredentialFactory credentials, const OndrelMonitor& monitor) {
        AzureProbe probe(std::move(credentials), client_, fake_.Base());
        return runtime_.RunSync(probe.CheckAsync(monitor, std::chrono::system_clock::now(), {}));
    }

    // The requests to Resource Manager carry the token; those to a resource's own address carry nothing.
    void ExpectTokenOnlyOnResourceManager() const {
        for (const ServerRequest& request : fake_.Requests()) {
            const bool arm = request.Target.starts_with("/subscriptions/");
            EXPECT_EQ(request.Headers.Get("Authorization"),
                      arm ? std::optional<std::string>("Bearer " + TokenText) : std::nullopt)
                << request.Target;
        }
        for (const core::identity::TokenRequestContext& asked : credential_->Requests()) {
            EXPECT_EQ(asked.Scopes, std::vector<std::string>{"https://management.azure.com/.default"});
            EXPECT_FALSE(asked.TenantId);
        }
    }

    core::Runtime runtime_;
    TrustedTestRoot root_;
    AzureFake fake_{root_.Authority()};
    core::http::HttpClient client_{TrustingTheRoot(root_)};
    std::shared_ptr<FakeTokenCredential> credential_ = std::make_shared<FakeTokenCredential>(TokenText);
    int signIns_ = 0;
    AzureProbe probe_{SignIn(), client_, fake_.Base()};
};

TEST_F(AzureProbeTest, WithoutACredentialFactoryOrWithAnIdOfNoWatchedTypeNothingIsSent) {
    const ProbeResult notOffered = CheckWith({}, Azure(Machine));
    EXPECT_EQ(notOffered, (ProbeResult{.Up = false,
                                       .Summary = "Azure is not offered here, as nothing can sign in to it.",
                                       .Error = "Can not sign in.",
                                       .Failed = true}));
    const std::string database = Group + "Microsoft.Sql/servers/s1";
    EXPECT_EQ(Check(Azure(database)), (ProbeResult{.Up = false,
                                                   .Summary = database + " is not a resource an azure monitor watches.",
                                                   .Error = "Can not sign in.",
                                                   .Failed = true}));
    EXPECT_EQ(signIns_, 0);
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AzureProbeTest, ASignInThatIsMissingIsWordedByItsMessage) {
    const struct {
        std::exception_ptr Failure;
        std::string Summary;
    } cases[] = {
        {std::make_exception_ptr(core::signin::SignInRequiredException()), "Sign in to Wrenhold first."},
        {std::make_exception_ptr(OndrelException("The managed identity of this monitor has no client id. Give it one.")),
         "The managed identity of this monitor has no client id. Give it one."},
    };
    for (const auto& c : cases) {
        const ProbeResult result = CheckWith(
            [failure = c.Failure](const OndrelMonitor&, core::CancelToken) -> awaitable<std::shared_ptr<ITokenCredential>> {
                std::rethrow_exception(failure);
                co_return nullptr;
            },
            Azure(Machine));
        EXPECT_EQ(result, (ProbeResult{.Up = false, .Summary = c.Summary, .Error = "Not signed in.", .Failed = true}));
    }
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AzureProbeTest, AnyOtherFailureOfTheSignInLeavesTheProbe) {
    EXPECT_THROW((void)CheckWith(
                     [](const OndrelMonitor&, core::CancelToken) -> awaitable<std::shared_ptr<ITokenCredential>> {
                         throw std::runtime_error("the account model broke");
                         co_return nullptr;
                     },
                     Azure(Machine)),
                 std::runtime_error);
}

TEST_F(AzureProbeTest, ARunningMachineIsUpWithItsStatusesInTheDetails) {
    fake_.Answer(Get(Machine + "/instanceView"),
                 PowerView("PowerState/running", "VM running", "ProvisioningState/succeeded", "Provisioning succeeded"));

    const ProbeResult result = Check(Azure(Machine));

    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Summary, "rg/vm1 is running.");
    EXPECT_FALSE(result.Error);
    EXPECT_TRUE(result.ResponseMs);
    EXPECT_FALSE(result.Findings);
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Resource", "rg/vm1"},
                                                          {"Type", "virtual machine"},
                                                          {"Power", "VM running"},
                                                          {"Provisioning", "Provisioning succeeded"},
                                                          {"Computer name", "vm1-host"}}));
    EXPECT_EQ(fake_.Routes(), (std::vector<std::string>{Get(Machine + "/instanceView"), HealthOf(Machine)}));
    const std::vector<ServerRequest> requests = fake_.Requests();
    EXPECT_EQ(AzureFake::Field(requests[0], "api-version"), "2024-07-01");
    EXPECT_EQ(AzureFake::Field(requests[1], "api-version"), "2022-10-01");
    EXPECT_EQ(signIns_, 1);
    ExpectTokenOnlyOnResourceManager();
}

TEST_F(AzureProbeTest, JudgesAMachineByItsPowerAndProvisioning) {
    const struct {
        std::string View;
        bool Up;
        std::string Summary;
        std::optional<std::string> Error;
    } cases[] = {
        {PowerView("PowerState/deallocated", "VM deallocated", "ProvisioningState/succeeded", "Provisioning succeeded"),
         false, "rg/vm1 is vm deallocated.", "Not running."},
        {PowerView("powerstate/RUNNING", "VM running", "ProvisioningState/failed/OSProvisioningTimedOut",
                   "Provisioning failed"),
         false, "rg/vm1's provisioning failed: Provisioning failed.", "Not available."},
        {PowerView("PowerState/stopped", "VM stopped", "ProvisioningState/Failed", "Provisioning failed"), false,
         "rg/vm1's provisioning failed: Provisioning failed.", "Not running."},
        {ArmJson(200, R"({"statuses":[]})"), false, "rg/vm1 is not running.", "Not running."},
        {ArmJson(200, R"({"statuses":"running"})"), false, "rg/vm1 is not running.", "Not running."},
    };
    for (const auto& c : cases) {
        fake_.Answer(Get(Machine + "/instanceView"), c.View);
        const ProbeResult result = Check(Azure(Machine));
        EXPECT_EQ(result.Up, c.Up) << c.View;
        EXPECT_EQ(result.Summary, c.Summary);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_FALSE(result.Failed);
    }
    fake_.Answer(Get(Machine + "/instanceView"), ArmJson(200, R"({"statuses":[{"code":7}, "x"]})"));
    const std::vector<CheckDetail> details = DetailsOf(Check(Azure(Machine)));
    EXPECT_EQ(details, (std::vector<CheckDetail>{{"Resource", "rg/vm1"},
                                                {"Type", "virtual machine"},
                                                {"Power", "not said"},
                                                {"Provisioning", "not said"}}));
}

TEST_F(AzureProbeTest, ARunningAppIsUpWhenItsAddressAnswersBelow500) {
    for (const int status : {200, 404, 503}) {
        fake_.Answer(Get("/"), core::http::testing::Answer(status, "Status", ""));
        fake_.Answer(Get(App), Site("Running", "Normal", fake_.Host(), "functionapp,linux"));

        const ProbeResult result = Check(Azure(App));

        const bool up = status < 500;
        EXPECT_EQ(result.Up, up) << status;
        EXPECT_FALSE(result.Failed);
        EXPECT_TRUE(std::regex_match(result.Summary, std::regex("rg/shop is running, " + std::string(up ? "and " : "but ") +
                                                                "127\\.0\\.0\\.1:\\d+ " + Answers(status) + "\\.")))
            << result.Summary;
        EXPECT_EQ(result.Error, up ? std::nullopt : std::optional<std::string>("Its address does not answer."));
        const std::vector<CheckDetail> details = DetailsOf(result);
        ASSERT_EQ(details.size(), 6U);
        EXPECT_EQ(details[2], (CheckDetail{"Kind", "Function app"}));
        EXPECT_EQ(details[3], (CheckDetail{"State", "Running"}));
        EXPECT_EQ(details[4], (CheckDetail{"Availability", "Normal"}));
        EXPECT_EQ(details[5].Name, "Address");
        EXPECT_TRUE(std::regex_match(details[5].Value.value_or(""), std::regex(Answers(status))));
        EXPECT_TRUE(result.ResponseMs);
    }
    ExpectTokenOnlyOnResourceManager();
}

TEST_F(AzureProbeTest, ARunningAppWhoseAddressCannotBeReachedIsDownWithOneFullStop) {
    const std::string host = "127.0.0.1:" + std::to_string(testing::ClosedPort());
    fake_.Answer(Get(App), Site("Running", "Normal", host));

    const ProbeResult result = Check(Azure(App));

    EXPECT_FALSE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_TRUE(result.Summary.starts_with("rg/shop is running, but " + host + " does not answer: ")) << result.Summary;
    EXPECT_TRUE(result.Summary.ends_with(".")) << result.Summary;
    EXPECT_FALSE(result.Summary.ends_with("..")) << result.Summary;
    EXPECT_EQ(result.Error, "Its address does not answer.");
}

TEST_F(AzureProbeTest, JudgesAnAppByItsStateAndAvailability) {
    const struct {
        std::string Site;
        bool Up;
        std::string Summary;
        std::optional<std::string> Error;
        std::optional<AlertFinding> Finding;
    } cases[] = {
        {Site("Running", "Limited", ""), true, "rg/shop is running. rg/shop's availability is limited.", std::nullopt,
         AlertFinding{AlertRule::AzureResource, HealthState::Warning, "rg/shop's availability is limited."}},
        {Site("running", "Normal", ""), true, "rg/shop is running.", std::nullopt, std::nullopt},
        {Site("Stopped", "Normal", "shop.example"), false, "rg/shop is stopped.", "Not running.", std::nullopt},
        {Site("", "", "shop.example"), false, "rg/shop is not running.", "Not running.", std::nullopt},
    };
    for (const auto& c : cases) {
        fake_.Answer(Get(App), c.Site);
        const ProbeResult result = Check(Azure(App));
        EXPECT_EQ(result.Up, c.Up) << c.Site;
        EXPECT_EQ(result.Summary, c.Summary);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_EQ(result.Findings ? std::optional(result.Findings->Items()) : std::nullopt,
                  c.Finding ? std::optional(std::vector<AlertFinding>{*c.Finding}) : std::nullopt);
        EXPECT_EQ(DetailsOf(result)[2], (CheckDetail{"Kind", "App Service"}));
    }
    // A stopped app's address is never asked.
    EXPECT_EQ(fake_.Requests().size(), 8U);
}

TEST_F(AzureProbeTest, JudgesAStorageAccountByItsPrimaryLocationAndBlobAddress) {
    const std::string blob = fake_.Base() + "/blob/";
    const struct {
        std::string Properties;
        bool Up;
        std::string Summary;  // a pattern
        std::optional<std::string> Error;
    } cases[] = {
        {R"({"statusOfPrimary":"unavailable","provisioningState":"Succeeded","primaryLocation":"westeurope"})", false,
         "rg/acct's primary location is unavailable, and its provisioning succeeded\\.", "Unavailable."},
        {R"({"statusOfPrimary":"","provisioningState":"Failed"})", false,
         "rg/acct's primary location is not said, and its provisioning failed\\.", "Unavailable."},
        {R"({"statusOfPrimary":"available","provisioningState":"Succeeded","primaryEndpoints":{"dfs":"x"}})", true,
         "rg/acct is available\\.", std::nullopt},
        {R"({"statusOfPrimary":"available","primaryEndpoints":{"blob":")" + blob + R"("}})", true,
         "rg/acct is available, and its blob address " + Answers(200) + "\\.", std::nullopt},
    };
    fake_.Answer(Get("/blob/"), core::http::testing::Answer(200, "OK", ""));
    for (const auto& c : cases) {
        fake_.Answer(Get(Account), ArmJson(200, R"({"properties":)" + c.Properties + "}"));
        const ProbeResult result = Check(Azure(Account));
        EXPECT_EQ(result.Up, c.Up) << c.Properties;
        EXPECT_TRUE(std::regex_match(result.Summary, std::regex(c.Summary))) << result.Summary;
        EXPECT_EQ(result.Error, c.Error);
    }
    fake_.Answer(Get(Account), ArmJson(200, R"({"properties":{"statusOfPrimary":"available","primaryLocation":"westeurope",)"
                                            R"("provisioningState":"Succeeded","primaryEndpoints":{"blob":")" +
                                                blob + R"("}}})"));
    fake_.Answer(HealthOf(Account), Health("Available", "There are no known problems."));
    const std::vector<CheckDetail> details = DetailsOf(Check(Azure(Account)));
    ASSERT_EQ(details.size(), 6U);
    EXPECT_EQ(details[2], (CheckDetail{"Primary location", "westeurope available"}));
    EXPECT_EQ(details[3], (CheckDetail{"Provisioning", "Succeeded"}));
    EXPECT_EQ(details[4].Name, "Blob address");
    EXPECT_EQ(details[5], (CheckDetail{"Resource Health", "Available. There are no known problems."}));
}

TEST_F(AzureProbeTest, JudgesAKeyVaultByItsProvisioningAndHealthAddress) {
    fake_.Answer(Get("/healthstatus"), core::http::testing::Answer(200, "OK", ""));
    const struct {
        std::string Properties;
        bool Up;
        std::string Summary;  // a pattern
        std::optional<std::string> Error;
    } cases[] = {
        {R"({})", true, "rg/kv is ready\\.", std::nullopt},
        {R"({"provisioningState":"Deleting"})", false, "rg/kv's provisioning is deleting\\.", "Not ready."},
        {R"({"provisioningState":"succeeded","vaultUri":")" + fake_.Base() + R"(///"})", true,
         "rg/kv is ready, and 127\\.0\\.0\\.1 " + Answers(200) + "\\.", std::nullopt},
    };
    for (const auto& c : cases) {
        fake_.Answer(Get(Vault), ArmJson(200, R"({"properties":)" + c.Properties + "}"));
        const ProbeResult result = Check(Azure(Vault));
        EXPECT_EQ(result.Up, c.Up) << c.Properties;
        EXPECT_TRUE(std::regex_match(result.Summary, std::regex(c.Summary))) << result.Summary;
        EXPECT_EQ(result.Error, c.Error);
    }
    const std::vector<std::string> routes = fake_.Routes();
    EXPECT_EQ(std::count(routes.begin(), routes.end(), Get("/healthstatus")), 1);
    ExpectTokenOnlyOnResourceManager();
}

TEST_F(AzureProbeTest, JudgesAQueueByItsStatusDepthAndDeadLetters) {
    const struct {
        std::string Status;
        std::string Counts;
        std::string Summary;
        std::optional<AlertFinding> Finding;
    } cases[] = {
        {"Active", R"({"activeMessageCount":1200})",
         "rg/ns/orders is active, with 1,200 messages waiting and 0 dead letters. 1,200 messages wait, past 1,000.",
         AlertFinding{AlertRule::AzureResource, HealthState::Warning, "1,200 messages wait, past 1,000."}},
        {"active", R"({"activeMessageCount":6000,"deadLetterMessageCount":12})",
         "rg/ns/orders is active, with 6,000 messages waiting and 12 dead letters. 6,000 messages wait, past 5,000. "
         "12 dead letters, past 10.",
         AlertFinding{AlertRule::AzureResource, HealthState::Critical,
                      "6,000 messages wait, past 5,000. 12 dead letters, past 10."}},
        {"Active", R"({"activeMessageCount":999,"deadLetterMessageCount":100})",
         "rg/ns/orders is active, with 999 messages waiting and 100 dead letters. 100 dead letters, past 100.",
         AlertFinding{AlertRule::AzureResource, HealthState::Critical, "100 dead letters, past 100."}},
        {"Active", R"("none")", "rg/ns/orders is active, with 0 messages waiting and 0 dead letters.", std::nullopt},
    };
    OndrelMonitor monitor = Azure(Queue);
    monitor.DepthWarning = 1000;
    monitor.DepthCritical = 5000;
    monitor.DeadLetterWarning = 10;
    monitor.DeadLetterCritical = 99.5;
    for (const auto& c : cases) {
        fake_.Answer(Get(Queue), QueueAnswer(c.Status, c.Counts));
        const ProbeResult result = Check(monitor);
        EXPECT_TRUE(result.Up) << c.Counts;
        EXPECT_EQ(result.Summary, c.Summary);
        EXPECT_FALSE(result.Error);
        EXPECT_EQ(result.Findings ? std::optional(result.Findings->Items()) : std::nullopt,
                  c.Finding ? std::optional(std::vector<AlertFinding>{*c.Finding}) : std::nullopt);
    }

    fake_.Answer(Get(Queue), QueueAnswer("Disabled", R"({"activeMessageCount":1234567})"));
    const ProbeResult disabled = Check(monitor);
    EXPECT_FALSE(disabled.Up);
    EXPECT_EQ(disabled.Summary, "rg/ns/orders is Disabled.");
    EXPECT_EQ(disabled.Error, "Not active.");
    EXPECT_FALSE(disabled.Findings);
    EXPECT_EQ(DetailsOf(disabled), (std::vector<CheckDetail>{{"Resource", "rg/ns/orders"},
                                                            {"Type", "Service Bus queue"},
                                                            {"Status", "Disabled"},
                                                            {"Active messages", "1,234,567"},
                                                            {"Dead letters", "0"}}));
}

// Answers that Resource Manager never sends are no outcome the probe words: the prober words them.
TEST_F(AzureProbeTest, AnAnswerWithoutPropertiesOrWithACountThatIsNoWholeNumberLeavesTheProbe) {
    const struct {
        std::string Id;
        std::string Answer;
        std::string Message;
    } cases[] = {
        {App, R"({"kind":"app"})", "Azure answered about rg/shop without its properties. Try again later."},
        {Vault, R"([1, 2])", "Azure answered about rg/kv without its properties. Try again later."},
        {Queue, R"({"properties":{"status":"Active","countDetails":{"activeMessageCount":1.5}}})",
         "Azure gave the activeMessageCount of rg/ns/orders as something that is not a whole number. Try again later."},
        {Queue, R"({"properties":{"status":"Active","countDetails":{"deadLetterMessageCount":"3"}}})",
         "Azure gave the deadLetterMessageCount of rg/ns/orders as something that is not a whole number. Try again "
         "later."},
        {Queue, R"({"properties":{"countDetails":{"activeMessageCount":18446744073709551615}}})",
         "Azure gave the activeMessageCount of rg/ns/orders as something that is not a whole number. Try again later."},
    };
    for (const auto& c : cases) {
        fake_.Answer(Get(c.Id), ArmJson(200, c.Answer));
        try {
            (void)Check(Azure(c.Id));
            ADD_FAILURE() << "no failure for " << c.Answer;
        } catch (const OndrelException& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
    }
}

TEST_F(AzureProbeTest, ResourceHealthAddsItsWordsAndJudgesDegradedAndUnavailable) {
    fake_.Answer(Get(Machine + "/instanceView"),
                 PowerView("PowerState/running", "VM running", "ProvisioningState/succeeded", "Provisioning succeeded"));
    fake_.Answer(HealthOf(Machine), Health("Degraded", "The disk is slow."));
    const ProbeResult degraded = Check(Azure(Machine));
    EXPECT_TRUE(degraded.Up);
    EXPECT_EQ(degraded.Summary, "rg/vm1 is running. Resource Health says it is degraded: Degraded. The disk is slow.");
    EXPECT_EQ(DetailsOf(degraded).back(), (CheckDetail{"Resource Health", "Degraded. The disk is slow."}));
    ASSERT_TRUE(degraded.Findings);
    EXPECT_EQ(degraded.Findings->Items(),
              (std::vector<AlertFinding>{{AlertRule::AzureResource, HealthState::Warning,
                                          "Resource Health says it is degraded: Degraded. The disk is slow."}}));

    fake_.Answer(HealthOf(Machine), Health("Unavailable", "The host failed."));
    const ProbeResult unavailable = Check(Azure(Machine));
    EXPECT_FALSE(unavailable.Up);
    EXPECT_FALSE(unavailable.Failed);
    EXPECT_EQ(unavailable.Summary, "rg/vm1 is running. Resource Health says it is unavailable: Unavailable. The host failed.");
    EXPECT_EQ(unavailable.Error, "Not available.");

    fake_.Answer(Get(Machine + "/instanceView"),
                 PowerView("PowerState/stopped", "VM stopped", "ProvisioningState/succeeded", "Provisioning succeeded"));
    EXPECT_EQ(Check(Azure(Machine)).Error, "Not running.");

    fake_.Answer(HealthOf(Machine), ArmJson(200, R"({"properties":{"availabilityState":7}})"));
    EXPECT_EQ(DetailsOf(Check(Azure(Machine))).back(), (CheckDetail{"Resource Health", "Unknown"}));
}

TEST_F(AzureProbeTest, ResourceHealthThatCannotBeReadLeavesTheJudgementAsItIs) {
    fake_.Answer(Get(Machine + "/instanceView"),
                 PowerView("PowerState/running", "VM running", "ProvisioningState/succeeded", "Provisioning succeeded"));
    for (const std::string& answer :
         {ArmError(404, "Not Found", "ResourceNotFound", "No health."), ArmError(403, "Forbidden", "AuthorizationFailed", "No."),
          ArmJson(200, "{\"properties\": "), ArmJson(200, ""), ArmJson(200, R"({"id":"x"})"), ArmJson(200, "[]")}) {
        fake_.Answer(HealthOf(Machine), answer);
        const ProbeResult result = Check(Azure(Machine));
        EXPECT_TRUE(result.Up) << answer;
        EXPECT_EQ(result.Summary, "rg/vm1 is running.");
        EXPECT_EQ(DetailsOf(result).back().Name, "Computer name");
    }
}

TEST_F(AzureProbeTest, WordsResourceManagersRefusalsAndErrors) {
    const std::string denied = "The client 'ops' with object id 'o1' does not have authorization to perform action "
                               "'Microsoft.Compute/virtualMachines/instanceView/read'.";
    const struct {
        std::string Answer;
        ProbeResult Expected;
    } cases[] = {
        {ArmError(404, "Not Found", "ResourceNotFound", "The Resource 'vm1' was not found."),
         ProbeResult{.Up = false,
                     .Summary = "Azure has no such virtual machine: rg/vm1. It may have been deleted or moved.",
                     .Error = "Not found."}},
        {ArmError(403, "Forbidden", "AuthorizationFailed", denied),
         ProbeResult{.Up = false,
                     .Summary = "The sign-in may not read rg/vm1. Give it the Reader role on the resource. Azure request "
                                "failed (403): AuthorizationFailed: " + denied,
                     .Error = "Not allowed.",
                     .Failed = true}},
        {ArmError(401, "Unauthorized", "InvalidAuthenticationToken", "The access token is invalid."),
         ProbeResult{.Up = false,
                     .Summary = "The sign-in may not read rg/vm1. Give it the Reader role on the resource. Azure request "
                                "failed (401): InvalidAuthenticationToken: The access token is invalid.",
                     .Error = "Not allowed.",
                     .Failed = true}},
        {ArmError(429, "Too Many Requests", "TooManyRequests", "The request is being throttled"),
         ProbeResult{.Up = false,
                     .Summary = "Azure could not be read: Azure request failed (429): TooManyRequests: The request is "
                                "being throttled. Azure limits how often this sign-in may read it; check this monitor "
                                "less often, or try again later.",
                     .Error = "Azure request failed (429): TooManyRequests: The request is being throttled",
                     .Failed = true}},
        {core::http::testing::Answer(500, "Internal Server Error", "<html>oops</html>"),
         ProbeResult{.Up = false,
                     .Summary = "Azure could not be read: Azure request failed (500): Internal Server Error",
                     .Error = "Azure request failed (500): Internal Server Error",
                     .Failed = true}},
        {ArmJson(200, "  "),
         ProbeResult{.Up = false,
                     .Summary = "Azure could not be read: Azure answered with nothing.",
                     .Error = "Azure answered with nothing.",
                     .Failed = true}},
    };
    for (const auto& c : cases) {
        fake_.Answer(Get(Machine + "/instanceView"), c.Answer);
        EXPECT_EQ(Check(Azure(Machine)), c.Expected) << c.Answer;
    }
    // No Resource Health is asked after a failed read.
    EXPECT_EQ(fake_.Routes(), std::vector<std::string>(std::size(cases), Get(Machine + "/instanceView")));
}

TEST_F(AzureProbeTest, AnAnswerThatIsNoJsonOrATokenThatCannotBeHadIsWordedAsUnread) {
    fake_.Answer(Get(App), ArmJson(200, "{\"properties\": "));
    const ProbeResult malformed = Check(Azure(App));
    EXPECT_TRUE(malformed.Failed);
    EXPECT_TRUE(malformed.Summary.starts_with("Azure could not be read: ")) << malformed.Summary;
    EXPECT_EQ("Azure could not be read: " + malformed.Error.value_or(""), malformed.Summary);

    credential_->FailWith(core::identity::CredentialUnavailableException("The Azure command-line tool is not signed in."));
    const ProbeResult unavailable = Check(Azure(App));
    EXPECT_EQ(unavailable, (ProbeResult{.Up = false,
                                        .Summary = "Azure could not be read: The Azure command-line tool is not signed in.",
                                        .Error = "The Azure command-line tool is not signed in.",
                                        .Failed = true}));
}

// A resource id's parts go into an address that carries the sign-in's token: none may add a query or
// a fragment, or step to another resource.
TEST_F(AzureProbeTest, EachPartOfAHostileIdStaysOnePathStepOfItsOwnResource) {
    const struct {
        std::string Id;
        std::string Path;  // as sent
    } cases[] = {
        {Group + "Microsoft.Web/sites/shop?api-version=1999-01-01&x=", Group + "Microsoft.Web/sites/shop%3Fapi-version%3D1999-01-01%26x%3D"},
        {Group + "Microsoft.Web/sites/shop#fragment", Group + "Microsoft.Web/sites/shop%23fragment"},
        {Group + "Microsoft.Web/sites/%2e%2e", Group + "Microsoft.Web/sites/%252e%252e"},
        {"/subscriptions/1/resourceGroups/ my group /providers/Microsoft.Web/sites/shop",
         "/subscriptions/1/resourceGroups/my%20group/providers/Microsoft.Web/sites/shop"},
        {Group + "Microsoft.Web/sites/..shop", Group + "Microsoft.Web/sites/..shop"},
    };
    for (const auto& c : cases) {
        fake_.Answer(Get(c.Path), Site("Stopped", "Normal", ""));
        const ProbeResult result = Check(Azure(c.Id));
        EXPECT_EQ(result.Error, "Not running.") << c.Id << ": " << result.Summary;
        const ServerRequest request = fake_.Requests().at(fake_.Requests().size() - 2);
        EXPECT_EQ(AzureFake::RouteOf(request), Get(c.Path));
        EXPECT_EQ(request.Target, c.Path + "?api-version=2023-12-01");
        EXPECT_EQ(AzureFake::RouteOf(fake_.Requests().back()),
                  HealthOf(c.Path));
    }
}

TEST_F(AzureProbeTest, AnIdWithAnEmptyOrDotPartIsRefusedBeforeSigningIn) {
    for (const std::string id :
         {"/subscriptions/1/resourceGroups/../providers/Microsoft.Web/sites/shop",
          "/subscriptions/./resourceGroups/rg/providers/Microsoft.Web/sites/shop",
          "/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/ .. ",
          "/subscriptions/1/resourceGroups/ /providers/Microsoft.Web/sites/shop",
          "/subscriptions/1/resourceGroups/rg/providers/Microsoft.ServiceBus/namespaces/ns/queues/."}) {
        const ProbeResult result = Check(Azure(id));
        EXPECT_EQ(result, (ProbeResult{.Up = false,
                                       .Summary = id + " is not a resource id that Azure can be asked about, as one of its "
                                                       "parts is empty, \".\" or \"..\". Correct the resource id in the "
                                                       "project file.",
                                       .Error = "Not a resource id.",
                                       .Failed = true}));
    }
    EXPECT_EQ(signIns_, 0);
    EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(AzureProbeTest, CancellationLeavesTheProbe) {
    credential_->Delay(10s);
    core::CancelSource caller;
    std::jthread canceller([&caller] {
        std::this_thread::sleep_for(100ms);
        caller.Cancel();
    });
    EXPECT_THROW((void)Check(Azure(Machine), caller.Token()), core::OperationCanceledException);
    EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace wrenhold::ondrel
