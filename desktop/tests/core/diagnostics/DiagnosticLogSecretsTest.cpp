#include "core/diagnostics/DiagnosticLog.h"

#include "core/UserException.h"
#include "core/diagnostics/LogTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::core::diagnostics {
namespace {

namespace fs = std::filesystem;

// Each secret is planted in a form the scrubber knows; none of the secret texts may reach a file.
struct Planted {
    std::string Text;    // how the secret is written
    std::string Secret;  // what must never be found
};

const std::vector<Planted>& Secrets() {
    static const std::vector<Planted> secrets = {
        {"Authorization: Basic QWxhZGRpbjpvcGVu", "QWxhZGRpbjpvcGVu"},
        {"sent with Bearer tok.en-123_abc", "tok.en-123_abc"},
        {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl", "eyJhbGciOiJIUzI1NiJ9"},
        {"sftp://ann:s3cretpass@files.example.org/in", "s3cretpass"},
        {R"({"clientSecret" : "json-secret-77"})", "json-secret-77"},
        {"Server=db;User Id=sa;Password='pa ss word'", "pa ss word"},
        {"AccountKey=YWNjb3VudGtleQ==;EndpointSuffix=core", "YWNjb3VudGtleQ"},
        {"https://vault.example.org/x?sig=sasSignature99&se=2030", "sasSignature99"},
        {"The duplicate key value is (ann@example.org). The statement has been terminated.", "ann@example.org"},
        {"Conversion failed when converting the varchar value 'card-4111' to data type int.", "card-4111"},
    };
    return secrets;
}

std::string AllFilesUnder(const fs::path& folder) {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) all += ReadFileBytes(entry.path());
    }
    return all;
}

using DiagnosticLogSecretsTest = testing::LogTest;

TEST_F(DiagnosticLogSecretsTest, NoPlantedSecretReachesALogOrCrashFile) {
    ASSERT_TRUE(DiagnosticLog::TurnOn(folder_.Path() / "logs"));
    std::string report = "Unhandled failure\r\n";
    for (const Planted& planted : Secrets()) {
        DiagnosticLog::Write("Task", "while working: " + planted.Text);

        const auto root = std::make_exception_ptr(std::runtime_error("root cause " + planted.Text));
        const UserException outer("Could not finish.", std::make_exception_ptr(UserException(planted.Text, root)));
        DiagnosticLog::Error("Screen", "Checking " + planted.Text, outer);

        try {
            try {
                throw std::logic_error("inner " + planted.Text);
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer " + planted.Text));
            }
        } catch (const std::exception& e) {
            DiagnosticLog::Error("Sql", "Opening", e);
            report += DiagnosticLog::Describe(std::current_exception()) + "\r\n";
        }
        report += planted.Text + "\r\n";
    }
    ASSERT_TRUE(DiagnosticLog::SaveCrash(report, folder_.Path() / "crashes"));
    DiagnosticLog::TurnOff();

    const std::string written = AllFilesUnder(folder_.Path());
    EXPECT_NE(written.find("while working"), std::string::npos);
    EXPECT_NE(written.find("Inner: std::runtime_error: root cause"), std::string::npos);
    EXPECT_NE(written.find("Inner: std::logic_error: inner"), std::string::npos);
    for (const Planted& planted : Secrets()) {
        EXPECT_EQ(written.find(planted.Secret), std::string::npos) << planted.Secret;
    }
}

// A secret in one of the forms a log line may carry it in: the secret must not reach the file, and
// what names it (`Kept`) must, so that a reader still sees what was sent.
struct SecretForm {
    const char* Name;
    std::string Text;
    std::string Secret;
    std::string Kept;
};

void PrintTo(const SecretForm& form, std::ostream* out) {
    *out << form.Name;
}

class DiagnosticLogSecretFormsTest : public testing::LogOnTest, public ::testing::WithParamInterface<SecretForm> {};

TEST_P(DiagnosticLogSecretFormsTest, TheSecretIsGoneAndWhatNamesItStays) {
    const SecretForm& form = GetParam();
    DiagnosticLog::Write("Azure", "sending " + form.Text + "\nsent in 35 ms");

    const std::string written = ReadFileBytes(log_);
    EXPECT_EQ(written.find(form.Secret), std::string::npos) << written;
    EXPECT_NE(written.find("[Azure] sending " + form.Kept), std::string::npos) << written;
    EXPECT_NE(written.find("\nsent in 35 ms\n"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DiagnosticLogSecretFormsTest,
    ::testing::Values(
        SecretForm{"Negotiate", "Authorization: Negotiate YIIGhgYJKoZIhvcSAQICAQ==", "YIIGhgYJKoZIhvcSAQICAQ",
                   "Authorization: "},
        SecretForm{"SharedKey", "Authorization: SharedKey acct:ctzMq410TV3wS7upTBcunJTDLEJwMAZ=", "ctzMq410TV3wS7upTBcun",
                   "Authorization: "},
        SecretForm{"Digest", R"(Authorization: Digest username="ann", realm="api", response="6629fae49393a053")",
                   "6629fae49393a053", "Authorization: "},
        SecretForm{"UnknownScheme", "Authorization: Sesame c2VzYW1lLW9wZW4=", "c2VzYW1lLW9wZW4", "Authorization: "},
        SecretForm{"CamelCaseName", "dbPassword=Db-pw-9876", "Db-pw-9876", "dbPassword="},
        SecretForm{"EnvironmentName", "MYSQL_PASSWORD=my-sql-pw-5", "my-sql-pw-5", "MYSQL_PASSWORD="},
        SecretForm{"PascalCaseName", "DbPassword=Pascal-pw-3", "Pascal-pw-3", "DbPassword="},
        SecretForm{"Passphrase", "passphrase=correct-horse-battery", "correct-horse-battery", "passphrase="},
        SecretForm{"PasswordWithColon", "password: open-sesame-3", "open-sesame-3", "password: "},
        SecretForm{"Cookie", "Cookie: session=abc123secret; theme=dark", "abc123secret", "Cookie: "},
        SecretForm{"SetCookie", "Set-Cookie: sid=sidvalue9; Path=/; HttpOnly", "sidvalue9", "Set-Cookie: "},
        SecretForm{"ApiKeyHeader", "X-Api-Key: xak-1234567", "xak-1234567", "X-Api-Key: "},
        SecretForm{"SubscriptionKeyHeader", "Ocp-Apim-Subscription-Key: 0123456789abcdef0123",
                   "0123456789abcdef0123", "Ocp-Apim-Subscription-Key: "},
        SecretForm{"AwsSecretAccessKey", "aws_secret_access_key=wJalrXUtnFEMI/K7MDENG/bPxRfiCY",
                   "wJalrXUtnFEMI", "aws_secret_access_key="},
        SecretForm{"PrivateKey",
                   "-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEAu1SU1LfVLPHCozMxH2Mo\n4lgOEePzNm0tRgeLezV6\n"
                   "-----END RSA PRIVATE KEY-----",
                   "4lgOEePzNm0tRgeLezV6", "-----BEGIN RSA PRIVATE KEY-----"},
        SecretForm{"CodeVerifier", "code_verifier=dBjftJeZ4CVP-mB92K27uhbUJU1p1r&grant_type=authorization_code",
                   "dBjftJeZ4CVP", "code_verifier=***&grant_type=authorization_code"},
        SecretForm{"UrlPasswordWithAt", "https://ann:p@ss@db.example.org/main", "p@ss", "https://ann:***@db.example.org/main"},
        SecretForm{"UrlPasswordWithSlash", "https://ann:pa/ss@db.example.org/main", "pa/ss",
                   "https://ann:***@db.example.org/main"}),
    [](const auto& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace wrenhold::core::diagnostics
