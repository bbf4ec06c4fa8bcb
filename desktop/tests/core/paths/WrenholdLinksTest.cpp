#include "core/paths/WrenholdLinks.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace wrenhold::core {
namespace {

TEST(WrenholdLinksTest, TheSiteIsAnHttpsAddressAndTheMailboxAPlainAddress) {
    EXPECT_TRUE(WrenholdLinks::WebSite.starts_with("https://"));
    EXPECT_FALSE(WrenholdLinks::WebSite.ends_with("/"));
    EXPECT_EQ(WrenholdLinks::SupportMailbox.find_first_of(" ?&:/"), std::string_view::npos);
    EXPECT_NE(WrenholdLinks::SupportMailbox.find('@'), std::string_view::npos);
}

struct HelpCase {
    std::string_view Page;
    std::string_view Expected;  // after the site address
};

// Test names show the page asked for.
void PrintTo(const HelpCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.Page); }

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpTest, AppendsTheTrimmedPage) {
    EXPECT_EQ(WrenholdLinks::Help(GetParam().Page), std::string(WrenholdLinks::WebSite) + std::string(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpTest,
                         ::testing::Values(HelpCase{"ondrel", "/help/ondrel"}, HelpCase{"  ondrel \t", "/help/ondrel"},
                                           HelpCase{"alerts/teams", "/help/alerts/teams"}));

struct MailCase {
    const char* Name;
    std::optional<std::string_view> Subject;
    std::string_view Expected;  // after "mailto:" and the mailbox
};

// Test names show the case's name.
void PrintTo(const MailCase& c, std::ostream* out) { *out << c.Name; }

class SupportMailTest : public ::testing::TestWithParam<MailCase> {};

TEST_P(SupportMailTest, EncodesTheSubject) {
    const std::string expected = "mailto:" + std::string(WrenholdLinks::SupportMailbox) + std::string(GetParam().Expected);
    EXPECT_EQ(WrenholdLinks::SupportMail(GetParam().Subject), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupportMailTest,
    ::testing::Values(MailCase{"Absent", std::nullopt, ""}, MailCase{"Empty", "", ""}, MailCase{"Spaces", "   ", ""},
                      MailCase{"TwoWordsTrimmed", "  Ondrel crash ", "?subject=Ondrel%20crash"},
                      MailCase{"UnreservedStay", "a-Z.0_9~", "?subject=a-Z.0_9~"},
                      MailCase{"QueryCharactersAreEncoded", "a&cc=x?y#z+w", "?subject=a%26cc%3Dx%3Fy%23z%2Bw"},
                      MailCase{"NonAsciiAsUtf8Bytes", "Grüße €", "?subject=Gr%C3%BC%C3%9Fe%20%E2%82%AC"},
                      MailCase{"PercentItself", "100%", "?subject=100%25"}),
    [](const auto& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace wrenhold::core
