#include "engine/probes/aws/AwsArn.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::ondrel {

void PrintTo(const AwsArn& arn, std::ostream* out) {
    *out << "{" << static_cast<int>(arn.Type) << ", " << arn.Region << ", " << arn.Account << ", " << arn.Name << "}";
}

namespace {

struct ArnCase {
    const char* text;
    std::optional<AwsArn> expected;
};

void PrintTo(const ArnCase& c, std::ostream* out) { *out << testing::PrintToString(std::string(c.text)); }

class AwsArnParseTest : public testing::TestWithParam<ArnCase> {};

TEST_P(AwsArnParseTest, ReadsWatchedResourcesOnly) {
    EXPECT_EQ(AwsArn::Parse(GetParam().text), GetParam().expected);
}

constexpr const char* Region = "eu-west-1";
constexpr const char* Account = "123456789012";

INSTANTIATE_TEST_SUITE_P(
    Ec2, AwsArnParseTest,
    testing::Values(
        ArnCase{"arn:aws:ec2:eu-west-1:123456789012:instance/i-0abc12",
                AwsArn{AwsResourceType::Ec2Instance, Region, Account, "i-0abc12"}},
        ArnCase{" \r\n arn:aws:ec2:eu-west-1:123456789012:instance/i-0abc12\n\t",
                AwsArn{AwsResourceType::Ec2Instance, Region, Account, "i-0abc12"}},
        // Case is ignored up to the resource and kept as written in region and account.
        ArnCase{"ARN:AWS:EC2:EU-WEST-1:123456789012:instance/i-0abc12",
                AwsArn{AwsResourceType::Ec2Instance, "EU-WEST-1", Account, "i-0abc12"}},
        ArnCase{"arn:aws:ec2:eu-west-1:123456789012:Instance/i-0abc12", std::nullopt},
        ArnCase{"arn:aws:ec2:eu-west-1:123456789012:instance/x-1", std::nullopt},
        ArnCase{"arn:aws:ec2:eu-west-1:123456789012:volume/vol-1", std::nullopt},
        ArnCase{"arn:aws:ec2:eu-west-1:123456789012:instance/I-0abc12", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Rds, AwsArnParseTest,
    testing::Values(ArnCase{"arn:aws-cn:rds:cn-north-1:123456789012:db:orders",
                            AwsArn{AwsResourceType::RdsInstance, "cn-north-1", Account, "orders"}},
                    ArnCase{"arn:aws:rds:eu-west-1:123456789012:db:", std::nullopt},
                    ArnCase{"arn:aws:rds:eu-west-1:123456789012:DB:orders", std::nullopt},
                    ArnCase{"arn:aws:rds:eu-west-1:123456789012:cluster:c1", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    S3, AwsArnParseTest,
    testing::Values(ArnCase{"arn:aws:s3:::my-bucket", AwsArn{AwsResourceType::S3Bucket, "", "", "my-bucket"}},
                    ArnCase{"arn:aws-us-gov:s3:::gov-bucket", AwsArn{AwsResourceType::S3Bucket, "", "", "gov-bucket"}},
                    ArnCase{"arn:aws:s3:::my-bucket/photos/a.jpg", std::nullopt},
                    ArnCase{"arn:aws:s3:eu-west-1::my-bucket", std::nullopt},
                    ArnCase{"arn:aws:s3::123456789012:my-bucket", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Sqs, AwsArnParseTest,
    testing::Values(ArnCase{"arn:aws:sqs:us-east-1:123456789012:orders",
                            AwsArn{AwsResourceType::SqsQueue, "us-east-1", Account, "orders"}},
                    ArnCase{"arn:aws:sqs:us-east-1:123456789012:a:b", std::nullopt},
                    ArnCase{"arn:aws:sqs:us-east-1:123456789012:a/b", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Lambda, AwsArnParseTest,
    testing::Values(ArnCase{"arn:aws:lambda:us-east-1:123456789012:function:resize:prod",
                            AwsArn{AwsResourceType::LambdaFunction, "us-east-1", Account, "resize:prod"}},
                    ArnCase{"arn:aws:lambda:us-east-1:123456789012:function:resize",
                            AwsArn{AwsResourceType::LambdaFunction, "us-east-1", Account, "resize"}},
                    ArnCase{"arn:aws:lambda:us-east-1:123456789012:function:", std::nullopt},
                    ArnCase{"arn:aws:lambda:us-east-1:123456789012:layer:x", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    RegionAccountPartitionService, AwsArnParseTest,
    testing::Values(ArnCase{"arn:aws:sqs:us-east-1:12345678901:orders", std::nullopt},
                    ArnCase{"arn:aws:sqs:us-east-1:1234567890123:orders", std::nullopt},
                    ArnCase{"arn:aws:sqs:us-east-1::orders", std::nullopt},
                    ArnCase{"arn:aws:sqs::123456789012:orders", std::nullopt},
                    ArnCase{"arn:aws:ec2::123456789012:instance/i-1", std::nullopt},
                    ArnCase{"arn:aws:lambda::123456789012:function:f", std::nullopt},
                    ArnCase{"arn:aws:rds:eu-west-1::db:orders", std::nullopt},
                    ArnCase{"arn:aws:sqs:us-east-1:12345678901x:orders", std::nullopt},
                    ArnCase{"arn:aws-eu:sqs:us-east-1:123456789012:orders", std::nullopt},
                    ArnCase{"arn::sqs:us-east-1:123456789012:orders", std::nullopt},
                    ArnCase{"arn:aws:dynamodb:us-east-1:123456789012:table/t", std::nullopt},
                    ArnCase{"arn:aws:sqs:us-east-1:123456789012:", std::nullopt},
                    ArnCase{"arn:aws:sqs:us-east-1:123456789012:orders\nmore", std::nullopt},
                    ArnCase{"", std::nullopt},
                    ArnCase{"orders", std::nullopt}));

TEST(AwsArnTest, RecordsDifferingOnlyInTheNamesCaseAreNotEqual) {
    const auto lower = AwsArn::Parse("arn:aws:sqs:us-east-1:123456789012:orders");
    const auto upper = AwsArn::Parse("arn:aws:sqs:us-east-1:123456789012:ORDERS");
    ASSERT_TRUE(lower && upper);
    EXPECT_NE(*lower, *upper);
    EXPECT_EQ(lower, AwsArn::Parse("arn:aws:sqs:us-east-1:123456789012:orders"));
}

TEST(AwsArnTest, ShortNamesTheResourceAndItsRegion) {
    const struct {
        const char* text;
        const char* shortName;
    } cases[] = {
        {"arn:aws:ec2:eu-west-1:123456789012:instance/i-0abc12", "i-0abc12 in eu-west-1"},
        {"arn:aws:s3:::my-bucket", "my-bucket"},
        {"arn:aws:sqs:us-east-1:123456789012:orders", "orders in us-east-1"},
        {"arn:aws:lambda:us-east-1:123456789012:function:resize:prod", "resize:prod in us-east-1"},
    };
    for (const auto& c : cases) {
        const auto arn = AwsArn::Parse(c.text);
        ASSERT_TRUE(arn) << c.text;
        EXPECT_EQ(arn->Short(), c.shortName) << c.text;
    }
}

TEST(AwsArnTest, WordsNameEachKindAndTheLastForOtherNumbers) {
    EXPECT_EQ(AwsArn::Words(AwsResourceType::Ec2Instance), "EC2 instance");
    EXPECT_EQ(AwsArn::Words(AwsResourceType::RdsInstance), "RDS instance");
    EXPECT_EQ(AwsArn::Words(AwsResourceType::S3Bucket), "S3 bucket");
    EXPECT_EQ(AwsArn::Words(AwsResourceType::SqsQueue), "SQS queue");
    EXPECT_EQ(AwsArn::Words(AwsResourceType::LambdaFunction), "Lambda function");
    EXPECT_EQ(AwsArn::Words(static_cast<AwsResourceType>(9)), "Lambda function");
}

}  // namespace
}  // namespace wrenhold::ondrel
