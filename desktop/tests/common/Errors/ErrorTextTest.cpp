#include "common/Errors/ErrorText.h"

#include "core/azure/AzureRestException.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace wrenhold::desktop {
namespace {

using core::azure::AzureRestException;
using core::diagnostics::DiagnosticLog;

constexpr const char* AllowIt = ". Add it under the vault's Networking, or use an allowed network.";

struct AzureCase {
    const char* Name;
    const char* Detail;  // after "Azure request failed (403): "
    std::string Shown;
};

// Test names show the case's name.
void PrintTo(const AzureCase& c, std::ostream* out) { *out << c.Name; }

class ErrorTextAzureTest : public ::testing::TestWithParam<AzureCase> {};

TEST_P(ErrorTextAzureTest, GivesOneLineForAFailedAzureRequest) {
    EXPECT_EQ(ErrorText::Short(AzureRestException(403, GetParam().Detail)), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTextAzureTest,
    ::testing::Values(
        AzureCase{"OneLine", "AuthorizationFailed: no access.", "Azure request failed (403): AuthorizationFailed: no access."},
        AzureCase{"FirstLineTrimmed", "Forbidden   \r\nStatus: 403\nContent: {}",
                  "Azure request failed (403): Forbidden"},
        AzureCase{"FirewallWithAddress",
                  "ForbiddenByFirewall\nClient address: 203.0.113.7   \nCaller: appid=1",
                  std::string("The vault's firewall blocks your address 203.0.113.7") + AllowIt},
        AzureCase{"FirewallWithIndentedAddressLine", "ForbiddenByFirewall\n   Client address:198.51.100.2",
                  std::string("The vault's firewall blocks your address 198.51.100.2") + AllowIt},
        AzureCase{"FirewallWithEmptyAddress", "ForbiddenByFirewall\nClient address:   ",
                  std::string("The vault's firewall blocks your address ") + AllowIt},
        AzureCase{"FirewallWithoutAddress", "ForbiddenByFirewall: the request was refused.\nclient address: 1.2.3.4",
                  "The vault's firewall blocks your network. Add your address under the vault's Networking, or use an "
                  "allowed network."},
        AzureCase{"FirewallWordIsCaseSensitive", "forbiddenbyfirewall\nClient address: 1.2.3.4",
                  "Azure request failed (403): forbiddenbyfirewall"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(ErrorTextTest, GivesAnyOtherFailuresMessageUnchanged) {
    EXPECT_EQ(ErrorText::Short(std::runtime_error("\nThe store could not be reached.\nTry again. ")),
              "\nThe store could not be reached.\nTry again. ");
    EXPECT_EQ(ErrorText::Short(std::invalid_argument("ForbiddenByFirewall\nClient address: 1.2.3.4")),
              "ForbiddenByFirewall\nClient address: 1.2.3.4");
}

struct ScrubbedCase {
    const char* Name;
    std::string Message;
    std::string Shown;
};

// Test names and failures show the case by its name.
void PrintTo(const ScrubbedCase& c, std::ostream* out) { *out << c.Name; }

class ErrorTextScrubTest : public ::testing::TestWithParam<ScrubbedCase> {};

TEST_P(ErrorTextScrubTest, ShowsTheMessageScrubbedAndKeepsTheSecretOutOfTheLog) {
    const wrenhold::testing::TempFolder folder;
    const auto log = DiagnosticLog::TurnOn(folder.Path());
    ASSERT_TRUE(log);
    const std::string shown = ErrorText::Short(std::runtime_error(GetParam().Message));
    DiagnosticLog::TurnOff();
    EXPECT_EQ(shown, GetParam().Shown);
    EXPECT_EQ(core::ReadFileBytes(*log).find("s3cr3t"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTextScrubTest,
    ::testing::Values(
        ScrubbedCase{"QuotedSqlValue",
                     "Violation of PRIMARY KEY constraint 'PK_T'. The duplicate key value is (s3cr3t). The statement "
                     "has been terminated.",
                     "Violation of PRIMARY KEY constraint 'PK_T'. The duplicate key value is (...). The statement has "
                     "been terminated."},
        ScrubbedCase{"PasswordInAnAddress", "Could not reach https://ops:s3cr3t@store.example/ in time.",
                     "Could not reach https://ops:***@store.example/ in time."},
        ScrubbedCase{"BearerToken", "The service refused Bearer s3cr3t at once.",
                     "The service refused Bearer *** at once."}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(ErrorTextTest, ScrubsAnAzureAnswerBeforeTakingItsFirstLine) {
    EXPECT_EQ(ErrorText::Short(AzureRestException(401, "Token Bearer s3cr3t was refused\nStatus: 401")),
              "Azure request failed (401): Token Bearer *** was refused");
}

TEST(ErrorTextTest, WritesTheWholeFailureToTheDiagnosticsLog) {
    const wrenhold::testing::TempFolder folder;
    const auto log = DiagnosticLog::TurnOn(folder.Path());
    ASSERT_TRUE(log);
    const std::string shown = ErrorText::Short(AzureRestException(403, "Forbidden\nStatus: 403\nDetail: denied"));
    DiagnosticLog::TurnOff();
    const std::string written = core::ReadFileBytes(*log);
    EXPECT_EQ(shown, "Azure request failed (403): Forbidden");
    EXPECT_NE(written.find("[Screen] What the screen shows failed: "), std::string::npos) << written;
    EXPECT_NE(written.find("Detail: denied"), std::string::npos) << written;
}

}  // namespace
}  // namespace wrenhold::desktop
