#include "core/text/IgnoreCaseSet.h"

#include <gtest/gtest.h>

namespace wrenhold::text {
namespace {

TEST(IgnoreCaseSetTest, KeepsOneOfNamesEqualIgnoringCase) {
    IgnoreCaseSet names;
    EXPECT_TRUE(names.Add("Web"));
    EXPECT_TRUE(names.Add("\xC3\x84rger"));         // Ärger
    EXPECT_FALSE(names.Add("wEB"));
    EXPECT_FALSE(names.Add("\xC3\xA4RGER"));        // äRGER
    EXPECT_TRUE(names.Add("Webs"));
    EXPECT_TRUE(names.Contains("WEB"));
    EXPECT_TRUE(names.Contains("\xC3\xA4rger"));
    EXPECT_FALSE(names.Contains("arger"));
    EXPECT_FALSE(names.Contains(""));
}

}  // namespace
}  // namespace wrenhold::text
