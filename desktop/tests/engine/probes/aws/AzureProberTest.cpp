#include "engine/probes/OndrelProber.h"

#include "AzureFake.h"
#include "core/identity/FakeTokenCredential.h"
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wrenhold::ondrel {
namespace {

using core::http::testing::TrustedTestRoot;
using core::identity::ITokenCredential;

const OndrelMonitor Machine{
    .Name = "vm", .Kind = OndrelKind::Azure,
    .Address = "/subscriptions/1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1"};

boost::asio::awaitable<std::shared_ptr<ITokenCredential>> SignIn(const OndrelMonitor& /*monitor*/,
                                                                core::CancelToken /*cancel*/) {
    co_return std::make_shared<core::identity::testing::FakeTokenCredential>();
}

TEST(AzureProberTest, WithoutACredentialFactoryAnAzureCheckSaysAzureIsNotOffered) {
    core::Runtime runtime;
    OndrelProber prober(runtime);
    const OndrelCheck check = runtime.RunSync(prober.CheckAsync(Machine, {}));
    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.State, monitor::HealthState::Failed);
    EXPECT_EQ(check.Summary, "Azure is not offered here, as nothing can sign in to it.");
    EXPECT_EQ(check.Error, "Can not sign in.");
}

TEST(AzureProberTest, TheProberChecksAzureMonitorsWithItsCredentialFactory) {
    core::Runtime runtime;
    TrustedTestRoot root;
    testing::AzureFake fake(root.Authority());
    fake.Answer("GET " + Machine.Address + "/instanceView",
                testing::ArmJson(200, R"({"statuses":[{"code":"PowerState/stopped","displayStatus":"VM stopped"}]})"));
    OndrelProberOptions options;
    options.CaFile = root.CaFile();
    options.AzureCredentials = SignIn;
    options.AzureEndpoint = fake.Base();
    OndrelProber prober(runtime, std::move(options));

    const OndrelCheck check = runtime.RunSync(prober.CheckAsync(Machine, {}));

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.State, monitor::HealthState::Critical);
    EXPECT_EQ(check.Summary, "rg/vm1 is vm stopped.");
    EXPECT_EQ(check.Error, "Not running.");
    EXPECT_EQ(fake.Routes(),
              (std::vector<std::string>{"GET " + Machine.Address + "/instanceView",
                                        "GET " + Machine.Address +
                                            "/providers/Microsoft.ResourceHealth/availabilityStatuses/current"}));
}

}  // namespace
}  // namespace wrenhold::ondrel
