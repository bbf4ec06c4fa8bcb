#include "core/json/JsonReadError.h"
#include "core/json/JsonScan.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <ostream>
#include <unordered_map>

namespace wrenhold::core {
namespace {

const JsonReadOptions Lenient{.AllowComments = true, .AllowTrailingCommas = true, .MaxDepth = 64};

struct ErrorCase {
    const char* name;
    std::string text;
    std::string path;
    int line;
    int position;
};

// Test names show the case's name.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class JsonSyntaxErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(JsonSyntaxErrorTest, NamesThePlace) {
    const ErrorCase& c = GetParam();
    try {
        (void)ParseJson(c.text, Lenient);
        FAIL() << "no error";
    } catch (const JsonReadError& error) {
        EXPECT_EQ(error.Path(), c.path);
        EXPECT_EQ(error.Line(), c.line);
        EXPECT_EQ(error.BytePositionInLine(), c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonSyntaxErrorTest,
    testing::Values(
        ErrorCase{"MissingComma", "{\r\n  \"a\": 1,\r\n  \"b\": 2\r\n  \"c\": 3\r\n}", "$.b", 3, 2},
        ErrorCase{"DoubleComma", "{\"list\": [1, 2,, 3]}", "$.list[2]", 0, 15},
        ErrorCase{"Truncated", "{\"monitors\": [{\"name\": \"a\"", "$.monitors[0].name", 0, 26},
        ErrorCase{"TrailingGarbage", "{} x", "$", 0, 3},
        ErrorCase{"NotUtf8", "{\"name\": \"caf\xE9\"}", "$.name", 0, 13},
        ErrorCase{"TooDeep", "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}", "$.a" + [] {
            std::string p;
            for (int i = 0; i < 63; ++i) p += "[0]";
            return p;
        }(), 0, 68},
        ErrorCase{"UnterminatedComment", "{} /* never closed", "$", 0, 18},
        ErrorCase{"OddMemberName", "{\"a b\": [tru]}", "$['a b'][0]", 0, 9}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JsonTextTest, ReadsCommentsAndTrailingCommasOnlyWhenAllowed) {
    const std::string text = "// head\n{ /* c */ \"a\": [1, 2,], }\n// tail";
    EXPECT_EQ(ParseJson(text, Lenient).at("a").as_array().size(), 2U);
    EXPECT_THROW((void)ParseJson(text, JsonReadOptions{}), JsonReadError);
}

TEST(JsonTextTest, AcceptsSixtyFourLevelsOfNesting) {
    const std::string text = std::string(64, '[') + std::string(64, ']');
    EXPECT_NO_THROW((void)ParseJson(text, Lenient));
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string Emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
const std::string Replacement = "\xEF\xBF\xBD";

struct MessageCase {
    const char* name;
    std::string text;
    std::string path;  // as the error shows it
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class JsonErrorMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(JsonErrorMessageTest, IsShortValidUtf8AndNamesThePlace) {
    const MessageCase& c = GetParam();
    try {
        (void)ParseJson(c.text, Lenient);
        FAIL() << "no error";
    } catch (const JsonReadError& error) {
        EXPECT_EQ(error.Path(), c.path);
        const std::string message = error.what();
        EXPECT_LT(message.size(), 1200U);
        EXPECT_FALSE(text::FirstInvalidUtf8(message)) << message;
        EXPECT_NE(message.find(" At " + c.path + ", line "), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonErrorMessageTest,
    testing::Values(
        MessageCase{"LongKey", "{\"" + std::string(1'000'000, 'a') + "\": x}", "$." + std::string(254, 'a') + "\u2026"},
        MessageCase{"LongKeyCutBetweenCharacters", "{\"" + Repeat(Emoji, 300'000) + "\": x}",
                    "$['" + Repeat(Emoji, 126) + "\u2026"},
        MessageCase{"LongKeyChain", Repeat("{\"key\": ", 100'000) + "\xFF",
                    "$" + Repeat(".key", 63) + ".ke\u2026"},
        MessageCase{"MillionLevelsThenNotUtf8", std::string(1'000'000, '[') + "\xFF",
                    "$" + Repeat("[0]", 85) + "\u2026"},
        MessageCase{"MillionLevels", std::string(1'000'000, '['), "$" + Repeat("[0]", 64)},
        MessageCase{"LoneHighSurrogateKey", R"({"\ud800": 1})", "$['" + Replacement + "']"},
        MessageCase{"LoneLowSurrogateKey", R"({"\udc00": 1})", "$['" + Replacement + "']"},
        MessageCase{"HighSurrogateWithoutItsPair", R"({"\ud800\u0041": 1})", "$['" + Replacement + "A']"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JsonReadErrorTest, ShowsAnyPathAsShortValidUtf8) {
    const JsonReadError error("The value must be a JSON string.", "$['a\xFF" + std::string(1'000, 'b') + "']", 2, 5);
    EXPECT_EQ(error.Path(), "$['a" + Replacement + std::string(251, 'b') + "\u2026");
    EXPECT_EQ(std::string(error.what()),
              "The value must be a JSON string. At " + error.Path() + ", line 3, byte 6 of the line.");
}

// Nesting far deeper than any reader accepts must not exhaust the stack of the code that walks it.
TEST(JsonDeepNestingTest, ThePositionPassWalksAMillionLevels) {
    const std::string arrays = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    const std::string objects = Repeat("{\"a\": ", 1'000'000) + "1" + std::string(1'000'000, '}');
    for (const std::string* text : {&arrays, &objects}) {
        SCOPED_TRACE(text->substr(0, 8));
        EXPECT_GE(json_scan::PathAt(*text, text->size() / 2).size(), 256U);
        EXPECT_TRUE(json_scan::ObjectsWithCaseTwins(*text).empty());
        EXPECT_THROW((void)ParseJson(*text, Lenient), JsonReadError);
    }
    EXPECT_EQ(json_scan::ValueOffset(arrays, JsonPath{std::size_t{0}}), 1U);
}

TEST(JsonDeepNestingTest, WritesAMillionLevels) {
    // Storage whose values are freed all at once, so that destroying the deep value does not recurse.
    boost::json::monotonic_resource storage;
    boost::json::value root = boost::json::array(&storage);
    boost::json::array* inner = &root.get_array();
    for (int level = 1; level < 1'000'000; ++level)
        inner = &inner->emplace_back(boost::json::array(&storage)).get_array();
    EXPECT_EQ(WriteCompactJson(root), std::string(1'000'000, '[') + std::string(1'000'000, ']'));
}

TEST(JsonScanTest, FindsTheLastMemberOfOneNameIgnoringCase) {
    const std::string text = "{\"port\": 1,\n \"PORT\": 2,\n \"Port\" : /* here */ 3}";
    const JsonPath path{std::string("port")};
    const auto offset = json_scan::ValueOffset(text, path);
    ASSERT_TRUE(offset);
    EXPECT_EQ(text.substr(*offset, 1), "3");
}

TEST(JsonScanTest, ListsTheMembersOfEachObjectWithNamesEqualIgnoringCase) {
    const std::string text =
        "{\"port\": 1,\n \"PORT\": 2,\n \"Port\" : /* here */ 3, \"other\": {\"a\": 1, \"b\": 2},\n"
        " \"list\": [{\"x\": 1}, {\"x\": 2, \"\\u0058\": [], \"x\": 3}], \"list\": [{}, {\"Y\": 1, \"y\": 2}]}";
    const auto twins = json_scan::ObjectsWithCaseTwins(text);
    const std::unordered_map<std::string, std::vector<std::string>> expected{
        {"$", {"port", "PORT", "Port", "other", "list", "list"}},
        {"$.list[1]", {"Y", "y"}},  // of two objects at one path the later stands, as in the parsed value
    };
    EXPECT_EQ(twins, expected);
}

TEST(JsonWriteTest, LaysOutIndentedWithTheGivenLineBreaks) {
    const auto value = boost::json::parse(
        R"({"name":"Caf\u00e9 <&> 'x' \"q\" \\ \u0001","n":100.0,"f":0.1,"big":1e300,"e":[],"o":{},"l":[1,-2]})");
    const std::string expected =
        "{\r\n"
        "  \"name\": \"Caf\xC3\xA9 <&> 'x' \\\"q\\\" \\\\ \\u0001\",\r\n"
        "  \"n\": 100,\r\n"
        "  \"f\": 0.1,\r\n"
        "  \"big\": 1e+300,\r\n"
        "  \"e\": [],\r\n"
        "  \"o\": {},\r\n"
        "  \"l\": [\r\n"
        "    1,\r\n"
        "    -2\r\n"
        "  ]\r\n"
        "}";
    EXPECT_EQ(WriteIndentedJson(value, JsonWriteOptions{.NewLine = "\r\n", .IndentSize = 2}), expected);
    EXPECT_EQ(WriteCompactJson(boost::json::parse(R"({"a": [1, null], "b": "x"})")), R"({"a":[1,null],"b":"x"})");
}

TEST(JsonWriteTest, RefusesNumbersThatAreNotFinite) {
    EXPECT_THROW((void)WriteCompactJson(boost::json::value(std::numeric_limits<double>::infinity())),
                 std::invalid_argument);
}

}  // namespace
}  // namespace wrenhold::core
