#include "engine/probes/ProberTesting.h"

#include "core/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using core::http::testing::Answer;
using core::http::testing::ServerExchange;
using core::http::testing::TestHttpServer;

// Serves one page, as bytes.
class UrlProbeKeywordTest : public testing::ProberTest {
protected:
    OndrelCheck CheckPage(std::string page, std::string keyword, bool absent = false) {
        TestHttpServer server([page = std::move(page)](ServerExchange& exchange) -> awaitable<void> {
            co_await exchange.WriteAsync(Answer(200, "OK", page));
        });
        OndrelMonitor monitor = Url(server.Url("/"));
        monitor.Keyword = std::move(keyword);
        monitor.KeywordAbsent = absent;
        return Check(monitor);
    }

    static std::string Answered(const OndrelCheck& check) {
        return "Answered 200 in " + OndrelCheck::Milliseconds(check.ResponseMs.value_or(-1));
    }
};

TEST_F(UrlProbeKeywordTest, AKeywordIsFoundIgnoringCase) {
    const OndrelCheck check = CheckPage("<h1>Welcome to the shop</h1>", "welcome");

    EXPECT_TRUE(check.Up);
    EXPECT_EQ(check.Summary, Answered(check) + ".");
}

TEST_F(UrlProbeKeywordTest, AMissingKeywordIsDownAndNamed) {
    const OndrelCheck check = CheckPage("<h1>Closed for now</h1>", "welcome");

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.Summary, Answered(check) + ", but the page does not have \"welcome\" on it.");
}

TEST_F(UrlProbeKeywordTest, AForbiddenKeywordOnThePageIsDownAndNamed) {
    const OndrelCheck check = CheckPage("<h1>Welcome to the shop</h1>", "welcome", true);

    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.Summary, Answered(check) + ", but the page has \"welcome\" on it, which it must not.");
    EXPECT_TRUE(CheckPage("<h1>Closed</h1>", "welcome", true).Up);
}

TEST_F(UrlProbeKeywordTest, AStatusThatIsRefusedIsToldBeforeTheKeyword) {
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync(Answer(500, "Internal Server Error", "nothing here"));
    });
    OndrelMonitor monitor = Url(server.Url("/"));
    monitor.Keyword = "welcome";

    const OndrelCheck check = Check(monitor);

    EXPECT_EQ(check.Summary.substr(check.Summary.size() - 10), ", not 2xx.") << check.Summary;
}

struct PageCase {
    const char* Name;
    std::string Page;
    bool Found;
};

// Test names show the case's name.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.Name; }

class UrlProbeKeywordPageTest : public UrlProbeKeywordTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(UrlProbeKeywordPageTest, ThePageIsReadAsItsByteOrderMarkSays) {
    EXPECT_EQ(CheckPage(GetParam().Page, "Grüße").Up, GetParam().Found);
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, UrlProbeKeywordPageTest,
    ::testing::Values(PageCase{"Utf8", "Viele Gr\xC3\xBC\xC3\x9F" "e!", true},
                      PageCase{"Utf8WithMark", "\xEF\xBB\xBFViele GR\xC3\x9C\xC3\x9F" "E!", true},
                      PageCase{"Utf16LittleEndianWithMark", "\xFF\xFE" + Utf16(u"Viele Grüße!", false), true},
                      PageCase{"Utf16BigEndianWithMark", "\xFE\xFF" + Utf16(u"Viele Grüße!", true), true},
                      // Without a mark the page is UTF-8, whatever the server says.
                      PageCase{"Utf16WithoutMark", Utf16(u"Viele Grüße!", false), false},
                      // Latin-1 bytes are not UTF-8: they do not spell the keyword.
                      PageCase{"Latin1", "Viele Gr\xFC\xDF" "e!", false}),
    [](const ::testing::TestParamInfo<PageCase>& param) { return std::string(param.param.Name); });

TEST_F(UrlProbeKeywordTest, BytesThatAreNotUtf8DoNotHideAKeywordAfterThem) {
    EXPECT_TRUE(CheckPage("\xFD\xFF caf\xE9 \xC3 then welcome", "welcome").Up);
}

TEST_F(UrlProbeKeywordTest, ALargePageIsJudgedByItsFirstMegabyteOfText) {
    const std::string filler(1'048'000, 'x');
    EXPECT_TRUE(CheckPage(filler + "welcome" + std::string(3'000'000, 'y'), "welcome").Up);

    const std::string beyond(1'056'768, 'x');
    const OndrelCheck check = CheckPage(beyond + "welcome", "welcome");
    EXPECT_FALSE(check.Up);
    EXPECT_EQ(check.Summary, Answered(check) + ", but the page does not have \"welcome\" on it.");
}

TEST_F(UrlProbeKeywordTest, TheTextLimitCountsCharactersNotBytes) {
    // 700,000 two-byte characters are 1.4 MB but only 700,000 characters of text.
    std::string page;
    for (int i = 0; i < 700'000; ++i) {
        page += "\xC3\xA9";
    }
    EXPECT_TRUE(CheckPage(page + "welcome", "welcome").Up);
}

}  // namespace
}  // namespace wrenhold::ondrel
