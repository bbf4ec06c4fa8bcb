#include "sql/OdbcConnectionString.h"

#include "sql/FreeTdsConfiguration.h"
#include "sql/OdbcEnvironment.h"
#include "sql/SqlException.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::sql {
namespace {

// Reads a connection string the way ODBC drivers do: keyword '=' value ';', where a value that starts
// with '{' runs to the matching '}' with "}}" standing for one '}'.
std::vector<std::pair<std::string, std::string>> ParseConnectionString(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t equals = text.find('=', i);
        if (equals == std::string::npos) throw std::invalid_argument("keyword without '=' at " + std::to_string(i));
        std::string keyword = text.substr(i, equals - i);
        std::string value;
        i = equals + 1;
        if (i < text.size() && text[i] == '{') {
            for (++i;; ++i) {
                if (i >= text.size()) throw std::invalid_argument("unclosed brace");
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
        } else {
            const std::size_t end = text.find(';', i);
            value = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? text.size() : end;
        }
        if (i < text.size()) {
            if (text[i] != ';') throw std::invalid_argument("text after a braced value at " + std::to_string(i));
            ++i;
        }
        pairs.emplace_back(std::move(keyword), std::move(value));
    }
    return pairs;
}

std::map<std::string, std::string> AsMap(const std::vector<std::pair<std::string, std::string>>& pairs) {
    return {pairs.begin(), pairs.end()};
}

TEST(OdbcConnectionStringTest, MicrosoftDriverGetsItsKeywordsWithEncryptionRequired) {
    SqlConnectionSettings settings{"db.example.test,1433", "Shop", true, false, "Wrenhold", std::nullopt};
    const auto pairs = ParseConnectionString(BuildOdbcConnectionString("ODBC Driver 18 for SQL Server", settings));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Driver", "ODBC Driver 18 for SQL Server"}, {"Server", "db.example.test,1433"}, {"Database", "Shop"},
        {"Encrypt", "yes"}, {"TrustServerCertificate", "yes"}, {"APP", "Wrenhold"}};
    EXPECT_EQ(pairs, expected);  // no Trusted_Connection: Microsoft's driver refuses it beside an access token

    settings.TrustServerCertificate = false;
    settings.IntegratedSecurity = true;
    const auto map = AsMap(ParseConnectionString(BuildOdbcConnectionString("ODBC Driver 18 for SQL Server", settings)));
    EXPECT_EQ(map.at("TrustServerCertificate"), "no");
    EXPECT_EQ(map.at("Trusted_Connection"), "yes");
}

TEST(OdbcConnectionStringTest, FreeTdsNamesTheSectionOfItsServerInstead) {
    const SqlConnectionSettings settings{"db.example.test,1444", "Shop", false, false, "Wrenhold", std::nullopt};
    const auto pairs = ParseConnectionString(BuildOdbcConnectionString("FreeTDS", settings));
    ASSERT_EQ(pairs.size(), 6U);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"Driver", "FreeTDS"}));
    EXPECT_EQ(pairs[1].first, "Servername");
    const std::vector<std::pair<std::string, std::string>> rest{
        {"Database", "Shop"}, {"Encryption", "require"}, {"ClientCharset", "UTF-8"}, {"APP", "Wrenhold"}};
    EXPECT_EQ(std::vector(pairs.begin() + 2, pairs.end()), rest);
    const std::optional<FreeTdsServer> server = FreeTdsConfiguration::Shared().ServerOf(pairs[1].second);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Address, (SqlServerAddress{"db.example.test", 1444, ""}));
    EXPECT_FALSE(server->TrustServerCertificate);
    EXPECT_EQ(KeywordValueOf(BuildOdbcConnectionString("FreeTDS", settings), "servername"), pairs[1].second);
}

TEST(OdbcConnectionStringTest, FreeTdsRefusesAServerNameItsSectionCannotHold) {
    for (const char* server : {"db\nca file = /tmp/evil.pem", "db;x", "db#x", "[db", "db\\", "db,70000", "db,x", " "}) {
        SCOPED_TRACE(server);
        const SqlConnectionSettings settings{server, "Shop", false, false, "Wrenhold", std::nullopt};
        EXPECT_THROW(static_cast<void>(BuildOdbcConnectionString("FreeTDS", settings)), SqlException);
    }
}

TEST(OdbcConnectionStringTest, HostileNamesStayOneValueEach) {
    const std::vector<std::string> hostile{
        "a;Driver={Evil}",
        "x};Driver=/tmp/evil.so;{",
        "}",
        "}}",
        "{",
        "name=value",
        "Server=other",
        "'; DROP TABLE t; --",
        "\"quoted\"",
        "a;b;c",
        "  spaced  ",
        "",
        "}{;=}",
        "Drive\xC3\xA9r=\xE2\x9C\x93;",
    };
    for (const std::string& name : hostile) {
        for (const char* driver : {"ODBC Driver 18 for SQL Server", "FreeTDS", "Dri}ver;X=1"}) {
            SCOPED_TRACE(name + " with " + driver);
            // FreeTDS's server goes into its configuration file, where only a plain address may go.
            const bool microsoft = IsMicrosoftOdbcDriver(driver);
            const std::string server = microsoft ? name : "db.example.test";
            const SqlConnectionSettings settings{server, name, false, false, name, std::nullopt};
            const std::string built = BuildOdbcConnectionString(driver, settings);
            // The login, user name and password alike, is as hostile as the names.
            const auto pairs = ParseConnectionString(WithSqlLogin(built, {name, name}));
            const auto map = AsMap(pairs);
            EXPECT_EQ(map.size(), pairs.size()) << "a keyword appeared twice";
            EXPECT_EQ(map.at("Driver"), driver);
            if (microsoft) {
                EXPECT_EQ(map.at("Server"), name);
            }
            EXPECT_EQ(map.at("Database"), name);
            EXPECT_EQ(map.at("APP"), name);
            EXPECT_EQ(map.at("UID"), name);
            EXPECT_EQ(map.at("PWD"), name);
            EXPECT_EQ(pairs.size(), 8U);
            EXPECT_EQ(DriverOf(built), driver);
            EXPECT_EQ(KeywordValueOf(built, "APP"), name);
        }
    }
}

TEST(OdbcConnectionStringTest, DriverOfReadsOnlyALeadingDriverKeyword) {
    EXPECT_EQ(DriverOf("Driver={A}}B};Server={x}"), "A}B");
    EXPECT_EQ(DriverOf("DRIVER=Plain;Server=x"), "Plain");
    EXPECT_EQ(DriverOf("Server={x};Driver={A}"), "");
    EXPECT_EQ(DriverOf("Driver={unclosed"), "");
}

TEST(OdbcConnectionStringTest, QuotingDoublesClosingBracesOnly) {
    EXPECT_EQ(QuoteOdbcValue(""), "{}");
    EXPECT_EQ(QuoteOdbcValue("a}b{c"), "{a}}b{c}");
    EXPECT_EQ(QuoteOdbcValue("}}"), "{}}}}}");
}

}  // namespace
}  // namespace wrenhold::sql
