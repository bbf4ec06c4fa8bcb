#include "sql/OdbcConnectionString.h"

#include <gtest/gtest.h>

#include <map>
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
    SqlConnectionSettings settings{"db.example.test,1433", "Shop", true, false, "Wrenhold"};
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

TEST(OdbcConnectionStringTest, FreeTdsGetsItsOwnKeywords) {
    const SqlConnectionSettings settings{"db.example.test", "Shop", false, false, "Wrenhold"};
    const auto pairs = ParseConnectionString(BuildOdbcConnectionString("FreeTDS", settings));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Driver", "FreeTDS"},         {"Server", "db.example.test"}, {"Database", "Shop"},
        {"Encryption", "require"},     {"ClientCharset", "UTF-8"},    {"APP", "Wrenhold"}};
    EXPECT_EQ(pairs, expected);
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
            const SqlConnectionSettings settings{name, name, false, false, name};
            const std::string built = BuildOdbcConnectionString(driver, settings);
            // The login, user name and password alike, is as hostile as the names.
            const auto pairs = ParseConnectionString(WithSqlLogin(built, {name, name}));
            const auto map = AsMap(pairs);
            EXPECT_EQ(map.size(), pairs.size()) << "a keyword appeared twice";
            EXPECT_EQ(map.at("Driver"), driver);
            EXPECT_EQ(map.at("Server"), name);
            EXPECT_EQ(map.at("Database"), name);
            EXPECT_EQ(map.at("APP"), name);
            EXPECT_EQ(map.at("UID"), name);
            EXPECT_EQ(map.at("PWD"), name);
            EXPECT_EQ(pairs.size(), 8U);
            EXPECT_EQ(DriverOf(built), driver);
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
