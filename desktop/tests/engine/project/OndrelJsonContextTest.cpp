#include "engine/project/OndrelJsonContext.h"

#include "core/json/JsonReadError.h"

#include <gtest/gtest.h>

#include <functional>

namespace wrenhold::ondrel {
namespace {

using Details = std::vector<CheckDetail>;
using Names = std::vector<std::string>;

TEST(OndrelJsonContextTest, ReadsDetailsOfAnyLayoutAndMemberOrder) {
    const struct {
        std::string_view json;
        Details details;
    } cases[] = {
        {"[]", {}},
        {" [ ] ", {}},
        {R"([{"name":"Status","value":"200 OK"}])", {{"Status", "200 OK"}}},
        {"[\r\n  { \"value\" : \"443\" ,\n \"name\": \"Port\" }\n]", {{"Port", "443"}}},
        {R"([{"name":"Status"}])", {{"Status", std::nullopt}}},
        {R"([{"name":null,"value":null}])", {{std::nullopt, std::nullopt}}},
        {R"([{"name":"","value":""}])", {{"", ""}}},
        {R"([{"name":"A","extra":{"deep":[1,2]},"value":"1","more":true}])", {{"A", "1"}}},
        {R"([{"Name":"Status","VALUE":"200"}])", {{std::nullopt, std::nullopt}}},
        {R"([{"name":"A","value":"1","value":"2"}])", {{"A", "2"}}},
        {R"([{"name":"Host","value":"a"},{"name":"Host","value":"b"}])", {{"Host", "a"}, {"Host", "b"}}},
        {R"([{"name":"\u00c9t\u00e9 \ud83d\ude00","value":"\u003c\u0026\u003e"}])", {{"Été 😀", "<&>"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(OndrelJsonContext::ReadCheckDetails(c.json), c.details) << c.json;
}

TEST(OndrelJsonContextTest, TheJsonNullIsNoList) {
    EXPECT_FALSE(OndrelJsonContext::ReadCheckDetails("null"));
    EXPECT_FALSE(OndrelJsonContext::ReadStringList(" null "));
}

TEST(OndrelJsonContextTest, WritesCompactlyWithConservativeEscapes) {
    const Details details{{"Status", "200 OK"}, {"Zürich <b>&'", "\"q\" \\ \n 😀"}, {"", ""}};
    const std::string json = OndrelJsonContext::WriteCheckDetails(details);
    EXPECT_EQ(json,
              R"([{"name":"Status","value":"200 OK"},)"
              R"({"name":"Z\u00FCrich \u003Cb\u003E\u0026\u0027","value":"\"q\" \\ \n \uD83D\uDE00"},)"
              R"({"name":"","value":""}])");
    EXPECT_EQ(OndrelJsonContext::ReadCheckDetails(json), details);
    EXPECT_EQ(OndrelJsonContext::WriteCheckDetails({}), "[]");
}

TEST(OndrelJsonContextTest, AbsentNamesAndValuesAreWrittenBackAsNull) {
    constexpr std::string_view stored = R"([{"value":"200"},{"name":"Port","value":null},{"name":"","value":""}])";
    const auto details = OndrelJsonContext::ReadCheckDetails(stored);
    ASSERT_TRUE(details);
    EXPECT_EQ(OndrelJsonContext::WriteCheckDetails(*details),
              R"([{"name":null,"value":"200"},{"name":"Port","value":null},{"name":"","value":""}])");
}

TEST(OndrelJsonContextTest, StringListsRoundTrip) {
    const Names names{"Web", "Db <1>", "Zürich", ""};
    const std::string json = OndrelJsonContext::WriteStringList(names);
    EXPECT_EQ(json, R"(["Web","Db \u003C1\u003E","Z\u00FCrich",""])");
    EXPECT_EQ(OndrelJsonContext::ReadStringList(json), names);
    EXPECT_EQ(OndrelJsonContext::ReadStringList(R"([" a ",null])"), (Names{" a ", ""}));
    EXPECT_EQ(OndrelJsonContext::ReadStringList("[]"), Names{});
}

struct Malformed {
    std::string_view json;
    std::string path;
    int line;
    int position;
};

void ExpectRefused(const std::function<void()>& read, const Malformed& c) {
    try {
        read();
        ADD_FAILURE() << "accepted: " << c.json;
    } catch (const core::JsonReadError& error) {
        EXPECT_EQ(error.Path(), c.path) << c.json;
        EXPECT_EQ(error.Line(), c.line) << c.json;
        EXPECT_EQ(error.BytePositionInLine(), c.position) << c.json;
    }
}

TEST(OndrelJsonContextTest, RefusesMalformedDetails) {
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    std::string deepPath = "$";
    for (int level = 0; level < 64; ++level) deepPath += "[0]";
    const Malformed cases[] = {
        {"", "$", 0, 0},
        {"[{\"name\":\"a\"} // note\n]", "$[0]", 0, 14},
        {"[{\"name\":\"a\"},]", "$[1]", 0, 14},
        {"[{\"name\":\"a\",}]", "$[0].name", 0, 13},
        {"{\"name\":\"a\"}", "$", 0, 0},
        {"\"x\"", "$", 0, 0},
        {"[{\"name\":1}]", "$[0].name", 0, 9},
        {"[{\"name\":\"a\",\n\"value\":true}]", "$[0].value", 1, 8},
        {"[{\"name\":{\"a\":\"b\"}}]", "$[0].name", 0, 9},
        {"[{\"name\":\"a\"},null]", "$[1]", 0, 14},
        {"[\"Status\"]", "$[0]", 0, 1},
        {"[] []", "$", 0, 3},
        {deep, deepPath, 0, 64},
    };
    for (const auto& c : cases) ExpectRefused([&] { (void)OndrelJsonContext::ReadCheckDetails(c.json); }, c);
}

TEST(OndrelJsonContextTest, RefusesMalformedStringLists) {
    const Malformed cases[] = {
        {"[\"a\",]", "$[1]", 0, 5},
        {"[\"a\",1]", "$[1]", 0, 5},
        {"[\"a\",[\"b\"]]", "$[1]", 0, 5},
        {"{\"a\":\"b\"}", "$", 0, 0},
        {"/* none */ []", "$", 0, 0},
    };
    for (const auto& c : cases) ExpectRefused([&] { (void)OndrelJsonContext::ReadStringList(c.json); }, c);
}

}  // namespace
}  // namespace wrenhold::ondrel
