#include "engine/probes/aws/AwsEndpoints.h"

#include "engine/probes/aws/AwsErrors.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

TEST(AwsEndpointsTest, BuildsTheHostOfTheServiceInTheRegion) {
    const AwsEndpoints aws;
    EXPECT_EQ(aws.Of("ec2", "eu-west-1"), "https://ec2.eu-west-1.amazonaws.com");
    EXPECT_EQ(aws.Of("monitoring", "us-gov-west-1"), "https://monitoring.us-gov-west-1.amazonaws.com");
    EXPECT_EQ(aws.Of("sqs", "cn-north-1"), "https://sqs.cn-north-1.amazonaws.com.cn");
    EXPECT_EQ(AwsEndpoints("https://127.0.0.1:8443").Of("s3", "eu-west-1"), "https://127.0.0.1:8443");
}

TEST(AwsEndpointsTest, RefusesARegionThatIsNoRegionNameWithASentence) {
    for (const char* region : {"us-east-1.evil.example/", "user@evil.example", "EU-WEST-1", "eu west 1", "", "a:443"}) {
        for (const AwsEndpoints& aws : {AwsEndpoints(), AwsEndpoints("https://127.0.0.1:8443")}) {
            try {
                (void)aws.Of("s3", region);
                ADD_FAILURE() << region;
            } catch (const AwsException& e) {
                EXPECT_EQ(std::string(e.what()),
                          "\"" + std::string(region) +
                              "\" is not an AWS region. Write the region in lower case, such as eu-west-1.");
            }
        }
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
