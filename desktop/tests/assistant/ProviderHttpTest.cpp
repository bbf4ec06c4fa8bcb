#include "assistant/providers/ProviderHttp.h"

#include "assistant/AssistantException.h"

#include <boost/json/serialize.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::assistant::providers {
namespace {

TEST(ProviderHttpErrorMessageTest, GivesTheErrorsOwnMessageOrTheWholeBodyMaskedScrubbedAndCut) {
    const std::string message400(400, 'm');
    const std::string message450 = std::string(400, 'n') + std::string(50, 'x');
    // A character beyond the basic plane counts two units and is never split at the cut.
    const std::string nonBmpAtCut = std::string(399, 'a') + "\xF0\x9F\x98\x80" + "tail";
    const struct {
        const char* Name;
        std::string Body;
        std::string Key;
        std::string Detail;
    } cases[] = {
        {"the error object's message", R"({"error":{"type":"auth","message":"invalid x-api-key"}})", "sk-test", "invalid x-api-key"},
        {"the key quoted is masked", R"({"error":{"message":"key sk-abc123 is wrong, sk-abc123!"}})", "sk-abc123",
         "key *** is wrong, ***!"},
        {"every copy of the key is masked", R"({"error":{"message":"sk-abc123, sk-abc123 and sk-abc123"}})", "sk-abc123",
         "***, *** and ***"},
        {"copies at the start, touching and at the end",
         R"({"error":{"message":"sk-abc123 then sk-abc123sk-abc123sk-abc123 and sk-abc123"}})", "sk-abc123",
         "*** then ********* and ***"},
        {"an empty key replaces nothing", R"({"error":{"message":"a b"}})", "", "a b"},
        {"an error that is a string keeps the whole body", R"({"error":"nope"})", "sk-test", R"({"error":"nope"})"},
        {"a root that is an array keeps the whole body", R"([{"error":{"message":"x"}}])", "sk-test", R"([{"error":{"message":"x"}}])"},
        {"a message that is no string keeps the whole body", R"({"error":{"message":7}})", "sk-test", R"({"error":{"message":7}})"},
        {"a body that is not JSON, trimmed", "  <html>Bad gateway</html>\n", "sk-test", "<html>Bad gateway</html>"},
        {"an empty body", "", "sk-test", ""},
        {"a bearer token is scrubbed", "failed: Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123", "k",
         "failed: Authorization: ***"},
        {"exactly 400 characters stay whole", fmt::format(R"({{"error":{{"message":"{}"}}}})", message400), "sk-test", message400},
        {"450 characters are cut to 400 and ...", fmt::format(R"({{"error":{{"message":"{}"}}}})", message450), "k",
         std::string(400, 'n') + "..."},
        {"a character beyond the basic plane at the cut", nonBmpAtCut, "sk-test", std::string(399, 'a') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ProviderHttp::ErrorMessage(c.Body, c.Key), c.Detail);
    }
}

TEST(ProviderHttpErrorMessageTest, AKeyLongerThanTheCutNeverShowsEvenInPart) {
    const std::string key = "sk-" + std::string(500, 'K');
    const std::string detail = ProviderHttp::ErrorMessage(fmt::format(R"({{"error":{{"message":"{}"}}}})", key), key);
    EXPECT_EQ(detail, "***");
}

TEST(ProviderHttpJsonValueTest, EmbedsValidJsonAsItIsAndAnythingElseAsAnEmptyObject) {
    const struct {
        const char* Text;
        const char* Written;
    } cases[] = {
        {"", "{}"},
        {"   \n", "{}"},
        {R"({"type":"object","properties":{"id":{"type":"string"}}})", R"({"type":"object","properties":{"id":{"type":"string"}}})"},
        {"[1,2]", "[1,2]"},
        {"42", "42"},
        {"{not json", "{}"},
        {R"({"a":1} trailing)", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(boost::json::serialize(ProviderHttp::JsonValue(c.Text)), c.Written);
    }
}

AssistantMessage Message(AssistantRole role, std::string text) { return AssistantMessage{role, std::move(text), {}, {}, {}, {}}; }

TEST(ProviderHttpTurnsTest, GroupsRunsOfActionsAndOfResultsAndKeepsEveryOtherMessageAlone) {
    using enum AssistantRole;
    const struct {
        const char* Name;
        std::vector<AssistantRole> Roles;
        std::vector<std::size_t> TurnSizes;
    } cases[] = {
        {"calls and results", {User, Action, Action, Result, Result, Assistant}, {1, 2, 2, 1}},
        {"two users", {User, User}, {1, 1}},
        {"alternating", {Action, Result, Action, Result}, {1, 1, 1, 1}},
        {"assistant then calls", {Assistant, Action, Action}, {1, 2}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<AssistantMessage> messages;
        for (std::size_t i = 0; i < c.Roles.size(); ++i) messages.push_back(Message(c.Roles[i], fmt::format("m{}", i)));
        const std::vector<Turn> turns = ProviderHttp::Turns(messages);
        std::vector<std::size_t> sizes;
        std::vector<AssistantMessage> flattened;
        for (const Turn& turn : turns) {
            sizes.push_back(turn.size());
            flattened.insert(flattened.end(), turn.begin(), turn.end());
        }
        EXPECT_EQ(sizes, c.TurnSizes);
        EXPECT_EQ(flattened, messages);
    }
}

TEST(ProviderHttpKeyTest, ABlankKeyCountsAsNoKey) {
    EXPECT_EQ(ProviderHttp::KeyOf("  sk-1 \n", "Anthropic"), "sk-1");
    for (const char* blank : {"", "   ", "\t\r\n"}) {
        try {
            (void)ProviderHttp::KeyOf(blank, "OpenAI");
            ADD_FAILURE() << "no exception";
        } catch (const AssistantException& e) {
            EXPECT_STREQ(e.what(), "The OpenAI key is not saved. Save it with: wrenhold assistant setup");
        }
    }
}

TEST(ProviderHttpAddressTest, OnlyAPlainAbsoluteHttpsBaseAddressIsUsed) {
    const auto settings = [](std::optional<std::string> endpoint) {
        return AssistantSettings{AssistantProvider::Anthropic, std::move(endpoint), ""};
    };
    EXPECT_EQ(ProviderHttp::Address(settings(std::nullopt), "/v1/messages"), "https://api.anthropic.com/v1/messages");
    EXPECT_EQ(ProviderHttp::Address(settings(" HTTPS://Proxy.Example:8443/base// "), "/v1/models"),
              "HTTPS://Proxy.Example:8443/base/v1/models");
    for (const char* unsafe : {"http://proxy.example", "https://user:pass@proxy.example", "https://proxy.example/?key=1",
                               "https://proxy.example/#part", "proxy.example/v1"}) {
        SCOPED_TRACE(unsafe);
        EXPECT_THROW((void)ProviderHttp::Address(settings(unsafe), "/v1/messages"), AssistantException);
    }
}

}  // namespace
}  // namespace wrenhold::assistant::providers
