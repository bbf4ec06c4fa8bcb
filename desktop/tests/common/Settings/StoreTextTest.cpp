#include "common/Settings/StoreText.h"

#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

struct EscapeCase {
    const char* Name;
    std::string Text;
    const char* Json;
};

// Test names show the case's name.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.Name; }

class AppendJsonStringTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(AppendJsonStringTest, WritesTheTextQuotedAndEscapedForPasting) {
    std::string out = "x";
    AppendJsonString(out, GetParam().Text);
    EXPECT_EQ(out, std::string("x") + GetParam().Json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendJsonStringTest,
    ::testing::Values(
        EscapeCase{"Empty", "", R"("")"},
        EscapeCase{"PlainPath", "/home/ann/shop.ondrel.json", R"("/home/ann/shop.ondrel.json")"},
        EscapeCase{"ReverseSolidus", R"(C:\shop)", R"("C:\\shop")"},
        EscapeCase{"ShortControlEscapes", "a\bb\fc\nd\re\tf", R"("a\bb\fc\nd\re\tf")"},
        EscapeCase{"OtherControls", std::string("\x01\x1f\x7f", 3), R"("\u0001\u001F\u007F")"},
        EscapeCase{"HtmlAndScriptCharacters", R"("&'+<>`)", R"("\u0022\u0026\u0027\u002B\u003C\u003E\u0060")"},
        EscapeCase{"OutsideAscii", "caf\xc3\xa9 \xe2\x82\xac", R"("caf\u00E9 \u20AC")"},
        EscapeCase{"BeyondTheBasicPlane", "\xf0\x9f\x98\x80", R"("\uD83D\uDE00")"},
        EscapeCase{"MalformedByte", "a\xff", R"("a\uFFFD")"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(ReadStoreTextTest, DropsAByteOrderMarkAndReplacesMalformedBytes) {
    const testing::TempFolder folder;
    const auto path = folder.Path() / "desktop.json";
    core::ReplaceFile(path, "\xef\xbb\xbf{\"a\": \"\xff\"}");
    EXPECT_EQ(ReadStoreText(path), "{\"a\": \"\xef\xbf\xbd\"}");
}

TEST(ReadStoreTextTest, AMissingFileIsTheSystemsError) {
    const testing::TempFolder folder;
    EXPECT_THROW((void)ReadStoreText(folder.Path() / "none.json"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace wrenhold::desktop
