#include "engine/probes/aws/AwsSigner.h"

#include <date/date.h>
#include <gtest/gtest.h>

#include <string>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

// The inputs of AWS's Signature Version 4 test suite: its example keys, region, service and time.
const sys_seconds SuiteTime = date::sys_days(date::year(2015) / 8 / 30) + 12h + 36min;

AwsCredentials SuiteCredentials() {
    return AwsCredentials{"AKIDEXAMPLE", core::Wiped<std::string>("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"), std::nullopt};
}

std::string SignedAuthorization(std::string url, const AwsCredentials& credentials) {
    core::http::HttpRequest request;
    request.Url = std::move(url);
    AwsSigner::Sign(request, credentials, "us-east-1", "service", SuiteTime);
    return request.Headers.Get("Authorization").value_or("");
}

// The suite's "get-vanilla" and "get-vanilla-query-order-key-case" cases give these signatures; an
// openssl dgst chain over the canonical request agrees with both.
TEST(AwsSignerTest, SignsAwsTestSuiteRequestsAsPublished) {
    const AwsCredentials credentials = SuiteCredentials();
    EXPECT_EQ(SignedAuthorization("https://example.amazonaws.com/", credentials),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
    // The query's fields are signed sorted, whatever their order in the address.
    EXPECT_EQ(SignedAuthorization("https://example.amazonaws.com/?Param2=value2&Param1=value1", credentials),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500");
}

TEST(AwsSignerTest, AddsTheDateTheSessionTokenAndForS3ThePayloadHash) {
    AwsCredentials credentials = SuiteCredentials();
    credentials.SessionToken.emplace(std::string("session-token-example"));
    core::http::HttpRequest request;
    request.Url = "https://s3.us-east-1.amazonaws.com/my-bucket?location";
    AwsSigner::Sign(request, credentials, "us-east-1", "s3", SuiteTime);

    EXPECT_EQ(request.Headers.Get("X-Amz-Date"), "20150830T123600Z");
    EXPECT_EQ(request.Headers.Get("X-Amz-Security-Token"), "session-token-example");
    EXPECT_EQ(request.Headers.Get("X-Amz-Content-SHA256"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string authorization = request.Headers.Get("Authorization").value_or("");
    EXPECT_NE(authorization.find("/20150830/us-east-1/s3/aws4_request, "
                                 "SignedHeaders=host;x-amz-content-sha256;x-amz-date;x-amz-security-token, Signature="),
              std::string::npos)
        << authorization;
    EXPECT_EQ(authorization.find(credentials.SecretAccessKey.Get()), std::string::npos);
}

// Every service but S3 signs the path encoded once more than it is sent; the host's port is part of
// what is signed.
TEST(AwsSignerTest, EncodesThePathOnceMoreAndSignsThePort) {
    const AwsCredentials credentials = SuiteCredentials();
    const std::string path = "/2015-03-31/functions/resize%3Aprod/configuration";
    // openssl dgst over the canonical request with the path /2015-03-31/functions/resize%253Aprod/configuration.
    EXPECT_EQ(SignedAuthorization("https://example.amazonaws.com" + path, credentials),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=82355fb85e336f5490391f4e5061045f1908953f399c040f30d4ec72ab15881d");
    EXPECT_NE(SignedAuthorization("https://example.amazonaws.com:8443/", credentials),
              SignedAuthorization("https://example.amazonaws.com/", credentials));
}

}  // namespace
}  // namespace wrenhold::ondrel
