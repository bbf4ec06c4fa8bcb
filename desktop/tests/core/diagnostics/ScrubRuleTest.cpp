#include "core/diagnostics/ScrubRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::core::diagnostics {
namespace {

using text::Regex;

TEST(ScrubRuleTest, ReplacementsTakeNamedGroupsAndKeepTheRest) {
    std::string text = "a=1, b=2; c";
    ReplaceAll({Regex("(?<key>[a-z])=(?<value>[0-9])(?<unit>s)?"), Replacement("${value}:${key}${unit}!")}, text);
    EXPECT_EQ(text, "1:a!, 2:b!; c");
}

TEST(ScrubRuleTest, RulesApplyInOrderEachToTheOutputOfTheOneBefore) {
    const std::vector<ScrubRule> rules = {{Regex("cat"), Replacement("dog")}, {Regex("dog"), Replacement("***")}};
    EXPECT_EQ(ApplyOrHide(rules, "a cat, a dog"), "a ***, a ***");
}

// A pattern that gives up (here after 1000 steps) leaves nothing of the text to be trusted.
TEST(ScrubRuleTest, ATextAPatternGivesUpOnIsHiddenWhole) {
    const std::vector<ScrubRule> rules = {{Regex("secret"), Replacement("***")},
                                          {Regex("(*LIMIT_MATCH=1000)(?:a+)+$"), Replacement("")}};
    const std::string text = "secret " + std::string(40, 'a') + "b";
    EXPECT_EQ(ApplyOrHide(rules, text), "[A text of 48 bytes is hidden here: it was too complex to check for secrets.]");
}

}  // namespace
}  // namespace wrenhold::core::diagnostics
