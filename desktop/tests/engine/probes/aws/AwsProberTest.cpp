#include "engine/probes/OndrelProber.h"

#include "AwsFake.h"
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace wrenhold::ondrel {
namespace {

using core::http::testing::TrustedTestRoot;

const OndrelMonitor Instance{.Name = "web", .Kind = OndrelKind::Aws,
                             .Address = "arn:aws:ec2:eu-west-1:123456789012:instance/i-0abc12"};

boost::asio::awaitable<AwsCredentials> SignIn(const OndrelMonitor& /*monitor*/, core::CancelToken /*cancel*/) {
    co_return AwsCredentials{"AKIDTEST", core::Wiped<std::string>(std::string("secret")), std::nullopt};
}

TEST(AwsProberTest, WithoutACredentialFactoryAnAwsCheckSaysAwsIsNotOffered) {
    core::Runtime runtime;
    OndrelProber prober(runtime);
    const OndrelCheck check = runtime.RunSync(prober.CheckAsync(Instance, {}));
    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.State, monitor::HealthState::Failed);
    EXPECT_EQ(check.Summary, "AWS is not offered here, as nothing can sign in to it.");
    EXPECT_EQ(check.Error, "Can not sign in.");
}

TEST(AwsProberTest, TheProberChecksAwsMonitorsWithItsCredentialFactory) {
    core::Runtime runtime;
    TrustedTestRoot root;
    testing::AwsFake fake(root.Authority());
    fake.Answer("ec2 DescribeInstanceStatus",
                testing::Xml(200, "<DescribeInstanceStatusResponse><instanceStatusSet><item><instanceState><name>stopped"
                                  "</name></instanceState></item></instanceStatusSet></DescribeInstanceStatusResponse>"));
    OndrelProberOptions options;
    options.CaFile = root.CaFile();
    options.AwsCredentials = SignIn;
    options.AwsEndpoint = fake.Base();
    OndrelProber prober(runtime, std::move(options));

    const OndrelCheck check = runtime.RunSync(prober.CheckAsync(Instance, {}));

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.State, monitor::HealthState::Critical);
    EXPECT_EQ(check.Summary, "i-0abc12 in eu-west-1 is stopped.");
    EXPECT_EQ(check.Error, "Not running.");
    EXPECT_EQ(fake.Routes(), std::vector<std::string>{"ec2 DescribeInstanceStatus"});
}

}  // namespace
}  // namespace wrenhold::ondrel
