#include "engine/status/StatusPage.h"

#include "core/io/FileIo.h"
#include "engine/status/StatusPageSample.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;
using sample::SamplePage;
using sample::SampleTexts;

std::size_t Count(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

TEST(StatusPageRenderTest, RendersTheSamplePageByteForByte) {
    const std::string expected =
        core::ReadFileBytes(std::filesystem::path(WRENHOLD_STATUS_TEST_DATA) / "sample-status-page.html");
    EXPECT_EQ(StatusPage::Render(SamplePage()), expected);
}

TEST(StatusPageRenderTest, TheDocumentIsUtf8WithLineFeedsAndLoadsNothing) {
    const std::string page = StatusPage::Render(SamplePage());
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\">\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_EQ(page.find('\r'), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("//"), std::string::npos);
    EXPECT_EQ(Count(page, "default-src 'none'; style-src 'unsafe-inline'"), 1U);
}

TEST(StatusPageRenderTest, SectionsWithoutContentAreLeftOut) {
    StatusPageData data = SamplePage();
    data.Incidents = {};
    data.Maintenance = {};
    const std::string bare = StatusPage::Render(data);
    EXPECT_EQ(bare.find("<h2>Incidents</h2>"), std::string::npos);
    EXPECT_EQ(bare.find("<h2>Maintenance</h2>"), std::string::npos);
    EXPECT_NE(bare.find("<h2>Web</h2>"), std::string::npos);

    data.Groups = {};
    const std::string empty = StatusPage::Render(data);
    EXPECT_NE(empty.find("<p class=\"muted\">Updated 2 Nov 2026 20:05 UTC</p>\n<footer class=\"muted\">"),
              std::string::npos);
    EXPECT_NE(empty.find("<span class=\"pill unknown\"><i></i>Not checked yet</span>"), std::string::npos);
}

TEST(StatusPageRenderTest, AnOpenIncidentRunsFromItsStartAndAResolvedOneToItsEnd) {
    const std::string page = StatusPage::Render(SamplePage());
    EXPECT_NE(page.find("<p class=\"muted\">About Api and Shop, from 2 Nov 2026 18:40</p>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"muted\">About everything, from 31 Oct 2026 08:00 to 31 Oct 2026 09:15</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<dt>2 Nov 2026 19:30</dt><dd><b>Monitoring.</b> A fix is out; we are watching.</dd>"
                        "<dt>2 Nov 2026 18:40</dt><dd><b>Investigating.</b> Payments time out.</dd></dl>"),
              std::string::npos);
}

TEST(StatusPageRenderTest, TheOlderSixtyBarsGiveWayOnNarrowScreens) {
    const std::string page = StatusPage::Render(SamplePage());
    // Four monitors with 90 bars each.
    EXPECT_EQ(Count(page, "\" title=\""), 360U);
    EXPECT_EQ(Count(page, " old\" title=\""), 240U);
    const auto mail = page.find("<b>Mail</b>");
    ASSERT_NE(mail, std::string::npos);
    const std::string_view bars = std::string_view(page).substr(mail);
    EXPECT_TRUE(bars.find("<span class=\"none old\" title=\"5 Aug 2026: no checks\"></span>") <
                bars.find("<span class=\"none old\" title=\"3 Oct 2026: no checks\"></span>"
                          "<span class=\"none\" title=\"4 Oct 2026: no checks\"></span>"));
    EXPECT_NE(bars.find("<span class=\"none\" title=\"2 Nov 2026: no checks\"></span></div>"
                        "<div class=\"ends muted\"><span class=\"wide\">90 days ago</span>"
                        "<span class=\"narrow\">30 days ago</span><span>Today</span></div></div>\n"),
              std::string::npos);
}

TEST(StatusPageRenderTest, DayBarsAndCaptionsCarryTheirShares) {
    const std::string page = StatusPage::Render(SamplePage());
    EXPECT_NE(page.find("<span class=\"working\" title=\"2 Nov 2026: 99.9% up\"></span>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"degraded old\" title=\"3 Oct 2026: 99.65% up\"></span>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"degraded old\" title=\"22 Aug 2026: 95% up\"></span>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"down old\" title=\"28 Aug 2026: 80% up\"></span>"), std::string::npos);
    EXPECT_NE(page.find("<h2>Services</h2><span class=\"muted\">No checks yet</span>"), std::string::npos);
    EXPECT_NE(page.find("<b>Db</b><span class=\"state maintenance\"><i></i>Maintenance: Database upgrade</span>"
                        "<span class=\"muted right\">No checks yet</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<b>Shop</b><span class=\"state degraded\"><i></i>Degraded</span>"
                        "<span class=\"muted right\">99.9% in 30 days</span>"),
              std::string::npos);
}

// Text that tries to break out of its element or attribute, with characters the encoding must
// write as references: an astral character and an unpaired surrogate written one by one, as
// WTF-8 carries it.
std::string Planted(std::string_view where) {
    return std::string(where) + " <script>alert(\"x\")</script> & 'q' caf\xC3\xA9 \xF0\x9F\x9A\x80 \xED\xA0\x80!";
}

std::string PlantedEncoded(std::string_view where) {
    return std::string(where) +
           " &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39; caf&#233; &#128640; \xEF\xBF\xBD!";
}

TEST(StatusPageRenderTest, EveryTextFromDataIsEncoded) {
    const SampleTexts texts{.Title = Planted("title"),
                            .Group = Planted("group"),
                            .Monitor = Planted("monitor"),
                            .IncidentTitle = Planted("incident"),
                            .Note = Planted("note"),
                            .Covering = Planted("covering"),
                            .Window = Planted("window")};
    const std::string page = StatusPage::Render(SamplePage(texts));

    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("\xED\xA0\x80"), std::string::npos);
    const struct {
        const char* where;
        std::size_t times;
        const char* before;
    } cases[] = {
        {"title", 2, ""},  // the title element and the heading
        {"group", 1, "<h2>"},
        {"monitor", 1, "<b>"},
        {"incident", 1, "</span><b>"},
        {"note", 1, "<b>Monitoring.</b> "},
        {"covering", 1, "About "},
        {"window", 2, ""},  // the maintenance row and Db's level words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string encoded = PlantedEncoded(c.where);
        EXPECT_EQ(Count(page, encoded), c.times);
        EXPECT_NE(page.find(c.before + encoded), std::string::npos);
    }
    EXPECT_NE(page.find("<title>" + PlantedEncoded("title") + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"label\">" + PlantedEncoded("window") + "</span>"), std::string::npos);
    EXPECT_NE(page.find("<i></i>Maintenance: " + PlantedEncoded("window") + "</span>"), std::string::npos);
}

}  // namespace
}  // namespace wrenhold::ondrel
