#include "core/diagnostics/SecretScrubber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wrenhold::core::diagnostics {
namespace {

struct ScrubCase {
    const char* Name;
    std::string Text;
    std::string Expected;
};

void PrintTo(const ScrubCase& c, std::ostream* out) {
    *out << c.Name;
}

class ScrubTest : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubTest, MasksExactlyTheSecrets) {
    EXPECT_EQ(SecretScrubber::Scrub(GetParam().Text), GetParam().Expected);
}

// Cases whose text must come back character for character.
ScrubCase Unchanged(const char* name, std::string text) {
    return {name, text, text};
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ScrubTest,
    ::testing::Values(
        ScrubCase{"BasicSchemeAndCredentialGo", "Authorization : Basic dXNlcjpwYXNz, next",
                  "Authorization : ***, next"},
        ScrubCase{"BearerSchemeGoesWithTheHeader", "Authorization: Bearer abc.def/ghi==", "Authorization: ***"},
        ScrubCase{"HeaderWithOnlyTheSchemeWord", "Authorization: Bearer", "Authorization: ***"},
        ScrubCase{"EqualsSeparatorAnyCase", "authorization=xyz;a=b", "authorization=***;a=b"},
        ScrubCase{"LowerCaseBearerIsNormalised", "sent bearer abc123== to it", "sent Bearer *** to it"},
        ScrubCase{"BearerAfterNonBreakingSpace", "x\u00A0Bearer\u2003tok", "x\u00A0Bearer ***"},
        Unchanged("HeaderWordWithoutSeparator", "Authorization failed for the request."),
        Unchanged("HeaderNameInsideAWord", "Unauthorization: abc"),
        Unchanged("BearerWithoutToken", "the Bearer, then"),
        Unchanged("BearerInsideAWord", "SubBearer xyz")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    WebTokens, ScrubTest,
    ::testing::Values(ScrubCase{"Whole", "id eyJhbGciOi.eyJzdWIi.sig-Na_1 done", "id *** done"},
                      ScrubCase{"EmptySignature", "eyJabcde.fghij. then", "*** then"},
                      Unchanged("OtherCaseOfTheStart", "EYJhbGciOi.eyJzdWIi.sig"),
                      Unchanged("ShortMiddle", "eyJhbGciOi.abcd.sig"),
                      Unchanged("InsideAWord", "xeyJhbGciOi.eyJzdWIi.sig")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Urls, ScrubTest,
    ::testing::Values(ScrubCase{"PasswordGoesUserStays", "https://ann:s3cr#t@host/db", "https://ann:***@host/db"},
                      Unchanged("UserWithoutPassword", "https://ann@host/db"),
                      Unchanged("EmptyPassword", "ftp://ann:@host/"),
                      Unchanged("PortIsNoPassword", "https://host:8443/path?x=1")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Json, ScrubTest,
    ::testing::Values(ScrubCase{"SpacesAroundColonGo", R"({"password" :  "p\"w\\d", "user":"ann"})",
                                R"({"password":"***", "user":"ann"})"},
                      ScrubCase{"NameKeepsItsCase", R"({"ClientSecret":"x"})", R"({"ClientSecret":"***"})"},
                      ScrubCase{"ValueMemberInAnyCase", R"([{"Value":"abc"}])", R"([{"Value":"***"}])"},
                      ScrubCase{"EqualsInsideIsPartOfTheValue", R"({"token":"a=b;c"})", R"({"token":"***"})"},
                      ScrubCase{"EveryName",
                                R"({"pwd":"1","secret":"2","client_secret":"3","accessToken":"4","access_token":"5",)"
                                R"("refreshToken":"6","refresh_token":"7","id_token":"8","apiKey":"9","api_key":"10"})",
                                R"({"pwd":"***","secret":"***","client_secret":"***","accessToken":"***",)"
                                R"("access_token":"***","refreshToken":"***","refresh_token":"***","id_token":"***",)"
                                R"("apiKey":"***","api_key":"***"})"},
                      Unchanged("NumberValue", R"({"password": 5})"),
                      Unchanged("LiteralValues", R"({"password":true,"token":null,"secret":false})"),
                      Unchanged("LongerName", R"({"passwordHint":"x"})")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    KeyValues, ScrubTest,
    ::testing::Values(
        ScrubCase{"ConnectionString", "Server=db;User Id=sa;Password=hunter2;Encrypt=true",
                  "Server=db;User Id=sa;Password=***;Encrypt=true"},
        ScrubCase{"SingleQuotedWithSpaceWhole", "Password='a b'x", "Password=***x"},
        ScrubCase{"UnquotedStopsAtSpace", "Password=a b", "Password=*** b"},
        ScrubCase{"DoubleQuoted", "pwd = \"a;b\";", "pwd = ***;"},
        ScrubCase{"TwoWordKeys", "Account Key=abc==;Shared Access Key=k;Client Secret=c;Api Key=a",
                  "Account Key=***;Shared Access Key=***;Client Secret=***;Api Key=***"},
        ScrubCase{"SignatureThenSig", "SharedAccessSignature=sv=2020&sig=abc", "SharedAccessSignature=***&sig=***"},
        ScrubCase{"QueryParameters", "https://h/p?code=abc&api_key=xyz&x=1&access_token=t",
                  "https://h/p?code=***&api_key=***&x=1&access_token=***"},
        ScrubCase{"KelvinSignCountsAsK", "to\u212Aen=abc", "to\u212Aen=***"},
        ScrubCase{"UnicodeWhiteSpaceAroundEquals", "Password\u00A0=\u2003x y", "Password\u00A0=\u2003*** y"},
        ScrubCase{"AfterNonBreakingSpace", "\u00A0token=abc", "\u00A0token=***"},
        Unchanged("KeyEndingALongerWord", "mytoken=abc"),
        Unchanged("KeyStartingALongerWord", "tokens=5"),
        Unchanged("ColonIsNoEqualsForOtherKeys", "Token: x"),
        Unchanged("TwoSpacesBetweenWords", "account  key=abc"),
        Unchanged("DottedCapitalIIsNoI", "s\u0130g=abc"),
        Unchanged("AfterNonSpacingMark", "e\u0301token=abc"),
        Unchanged("AfterConnectorPunctuation", "\u203Ftoken=abc"),
        Unchanged("AfterZeroWidthJoiner", "\u200Dtoken=abc"),
        Unchanged("MongolianVowelSeparatorIsNoSpace", "Password\u180E=x")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    AnyAuthorizationScheme, ScrubTest,
    ::testing::Values(
        ScrubCase{"Negotiate", "Authorization: Negotiate YIIGhgYJKoZIhvcSAQICAQ==", "Authorization: ***"},
        ScrubCase{"SharedKeyWithColonInside", "Authorization: SharedKey acct:c2lnbmF0dXJl=", "Authorization: ***"},
        ScrubCase{"DigestParametersGoWhole",
                  R"(Authorization: Digest username="ann", realm="api", response="6629fae4", sent)",
                  "Authorization: ***, sent"},
        ScrubCase{"UnknownSchemeWord", "Authorization: Sesame c2VzYW1l then", "Authorization: *** then"},
        ScrubCase{"ProxyAuthorization", "Proxy-Authorization: Basic dXNlcg==", "Proxy-Authorization: ***"},
        ScrubCase{"SchemeWordAlone", "Authorization: Negotiate", "Authorization: ***"}),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    CookieAndKeyHeaders, ScrubTest,
    ::testing::Values(
        ScrubCase{"CookieToTheEndOfItsLine", "Cookie: sid=abc; theme=dark\nnext line", "Cookie: ***\nnext line"},
        ScrubCase{"SetCookie", "Set-Cookie: sid=abc; Path=/; HttpOnly", "Set-Cookie: ***"},
        ScrubCase{"ApiKeyHeader", "X-Api-Key: k-123, then", "X-Api-Key: ***, then"},
        ScrubCase{"SubscriptionKeyHeader", "Ocp-Apim-Subscription-Key: 0123abcd", "Ocp-Apim-Subscription-Key: ***"},
        ScrubCase{"TokenHeader", "X-Auth-Token: t0k", "X-Auth-Token: ***"}),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    UrlPasswordsWithAtOrSlash, ScrubTest,
    ::testing::Values(ScrubCase{"AtInThePassword", "https://u:p@ss@h/db", "https://u:***@h/db"},
                      ScrubCase{"SlashInThePassword", "https://u:p/ss@h/db", "https://u:***@h/db"},
                      ScrubCase{"PasswordStartingWithAt", "ftp://ann:@pw@host/", "ftp://ann:***@host/"},
                      ScrubCase{"AtInThePathStays", "https://u:p@h/x@y", "https://u:***@h/x@y"},
                      ScrubCase{"TwoUrlsOnALine", "https://a:b@h1 https://c:d@h2", "https://a:***@h1 https://c:***@h2"},
                      Unchanged("PortThenAtInThePath", "https://host:8443/users/@me"),
                      Unchanged("NoUserInformation", "https://example.org/a@b")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    NamesEndingInASecretWord, ScrubTest,
    ::testing::Values(
        ScrubCase{"CamelCase", "dbPassword=x;y=1", "dbPassword=***;y=1"},
        ScrubCase{"UpperCaseWithUnderscore", "MYSQL_PASSWORD=x", "MYSQL_PASSWORD=***"},
        ScrubCase{"PascalCaseWithSpaces", "DbPassword = 'a b' c", "DbPassword = *** c"},
        ScrubCase{"Passphrase", "passphrase=correct horse", "passphrase=*** horse"},
        ScrubCase{"ColonAfterAPasswordName", "Password: x", "Password: ***"},
        ScrubCase{"ColonKeepsTheRestOfTheSentence", "password: hunter2 is wrong", "password: *** is wrong"},
        ScrubCase{"AwsSecretAccessKey", "aws_secret_access_key=wJalr/K7MDENG", "aws_secret_access_key=***"},
        ScrubCase{"TokenAfterUnderscore", "GITHUB_TOKEN=ghp_1", "GITHUB_TOKEN=***"},
        ScrubCase{"CapitalisedToken", "authToken: x", "authToken: ***"},
        ScrubCase{"TokenAfterAnyNameWithUnderscore", "\u0130d_token=abc", "\u0130d_token=***"},
        ScrubCase{"CodeVerifier", "code_verifier=dBjftJeZ4CVP&x=1", "code_verifier=***&x=1"},
        ScrubCase{"JsonMemberName", R"({"dbPassword" : "x", "n": 1})", R"({"dbPassword":"***", "n": 1})"},
        ScrubCase{"JsonKeyName", R"({"api-key":"x"})", R"({"api-key":"***"})"}),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    PrivateKeys, ScrubTest,
    ::testing::Values(
        ScrubCase{"BodyGoesBeginAndEndStay",
                  "key:\r\n-----BEGIN RSA PRIVATE KEY-----\r\nMIIEowIBAAKCAQEA\r\n-----END RSA PRIVATE KEY-----\r\nnext",
                  "key:\r\n-----BEGIN RSA PRIVATE KEY-----***-----END RSA PRIVATE KEY-----\r\nnext"},
        ScrubCase{"WithoutItsEndTheRestGoes", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIFHDBOBgkqhkiG\nmore",
                  "-----BEGIN ENCRYPTED PRIVATE KEY-----***"},
        Unchanged("CertificateStays", "-----BEGIN CERTIFICATE-----\nMIIDdzCCAl+gAwIBAgIE\n-----END CERTIFICATE-----")),
    [](const auto& p) { return std::string(p.param.Name); });

// Words that only look like secrets.
INSTANTIATE_TEST_SUITE_P(
    OrdinaryWords, ScrubTest,
    ::testing::Values(Unchanged("PasswordInASentence", "The password was changed."),
                      Unchanged("PasswordThenAnotherWord", "Password reset: done"),
                      Unchanged("PluralWord", "Passwords: 3"),
                      Unchanged("TokenWordWithColon", "Token count: 3, Secret: none"),
                      Unchanged("SecretInsideAWord", "secretary=Ann"),
                      Unchanged("PasswordStartingAName", "passwordHint=blue"),
                      Unchanged("PwdAsWorkingFolder", "pwd: /home/ann"),
                      Unchanged("CookieWithoutColon", "Cookie jar"),
                      Unchanged("OtherKeyNames", "keyboard=us primary_key=id sort_key=name"),
                      Unchanged("CodeWithColon", "Set the code: 42"),
                      Unchanged("MailAddress", "mail ann@example.org"),
                      Unchanged("LogLine", "GET https://example.org/api?page=2&size=50 -> 200 in 35 ms; user=ann, "
                                           "status: healthy")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    SqlValues, ScrubTest,
    ::testing::Values(
        ScrubCase{"DuplicateKeyKeepsTheNextSentence",
                  "Cannot insert duplicate key row in object 'dbo.T' with unique index 'IX'. The duplicate key value "
                  "is (42, ann). The statement has been terminated.",
                  "Cannot insert duplicate key row in object 'dbo.T' with unique index 'IX'. The duplicate key value "
                  "is (...). The statement has been terminated."},
        ScrubCase{"TwoDuplicateKeysCollapse", "The duplicate key value is (1). x The duplicate key value is (2). y",
                  "The duplicate key value is (...). y"},
        ScrubCase{"DuplicateKeyAcrossLines", "The duplicate key value is (a\nb).\nNext", "The duplicate key value is (...).\nNext"},
        ScrubCase{"Truncated", "String or binary data would be truncated in table 'db.dbo.T', column 'Name'. "
                               "Truncated value: 'Ann Smith'.",
                  "String or binary data would be truncated in table 'db.dbo.T', column 'Name'. "
                  "Truncated value: '...'."},
        ScrubCase{"ConversionKeepsType", "Conversion failed when converting the nvarchar value 'abc' to data type int.",
                  "Conversion failed when converting the nvarchar value '...' to data type int."},
        Unchanged("OtherCase", "the DUPLICATE key value is (1)."),
        Unchanged("NoClosingText", "The duplicate key value is (1")),
    [](const auto& p) { return std::string(p.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Plain, ScrubTest,
    ::testing::Values(ScrubCase{"Empty", "", ""},
                      Unchanged("NoSecrets", "Checked https://example.org/path?x=1 in 35 ms; all good.\r\nÜber 2 €."),
                      Unchanged("InvalidUtf8Stays", "bytes \xFF\xFE here")),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(SecretScrubberTest, WithoutSqlValuesLeavesCredentials) {
    EXPECT_EQ(SecretScrubber::WithoutSqlValues("Password=x. Truncated value: 'v'."), "Password=x. Truncated value: '...'.");
}

TEST(SecretScrubberTest, SecretAfterInvalidBytesIsStillMasked) {
    EXPECT_EQ(SecretScrubber::Scrub("\xFF Password=x"), "\xFF Password=***");
}

TEST(SecretScrubberTest, LongTextsNeitherFailNorLeak) {
    const std::string longValue(1 << 20, 'a');
    EXPECT_EQ(SecretScrubber::Scrub(R"({"password":")" + longValue + R"("})"), R"({"password":"***"})");
    const std::string plain(1 << 20, 'x');
    EXPECT_EQ(SecretScrubber::Scrub(plain), plain);
}

// Texts that repeat the start of a secret or of a quoted value that is never closed. A matcher that
// backtracks reads the rest of the text again from every repeat: the first took 42 s at 416 KB. The
// closing characters at the end keep a matcher from ruling a match out before it starts.
TEST(SecretScrubberTest, HostileTextsScrubInTimeInProportionToTheirLength) {
    const std::vector<std::string> units = {
        "converting the int value '", "The duplicate key value is (", "Truncated value: '", "password=",
        "Password = \"",             "https://a:",                   "://a:@",             "Bearer ",
        "BEARER x ",                  "Authorization: ",              "Authorization: X a=\"", "eyJabcdef-",
        "eyJabcde.fghij-",            "{\"password\":\"\\",          "\"dbPassword\"",       "dbPassword db_token x.secret ",
        "-----BEGIN PRIVATE KEY-----", "Cookie: ",                    "a\xFF",              "Bearer \xFF x "};
    const std::string closings = "@ \" -----END PRIVATE KEY-----";
    for (const std::string& unit : units) {
        std::string text;
        while (text.size() < (1U << 20U)) text += unit;
        text += closings;
        const auto start = std::chrono::steady_clock::now();
        const std::string scrubbed = SecretScrubber::Scrub(text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << unit;  // some 50 ms here
        EXPECT_EQ(scrubbed.find("is hidden here"), std::string::npos) << unit;  // every pattern ran to its end
    }
}

TEST(SecretScrubberTest, ManyThreadsGetTheSameAnswers) {
    const std::string text = "Authorization: Bearer x, {\"token\":\"y\"} Password=z https://u:p@h/";
    const std::string expected = SecretScrubber::Scrub(text);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (SecretScrubber::Scrub(text) != expected) ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(expected, "Authorization: ***, {\"token\":\"***\"} Password=*** https://u:***@h/");
    for (const int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace wrenhold::core::diagnostics
