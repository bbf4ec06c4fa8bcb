#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "engine/probes/blacklist/BlacklistKeys.h"
#include "engine/probes/blacklist/Blacklists.h"
#include "support/MemorySecretStore.h"

namespace wrenhold::ondrel::test {
namespace {

struct KeyCase {
    const char* KeyName;
    const char* Expected;
};

// Test names show the key name.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.KeyName); }

class BlacklistKeysKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BlacklistKeysKey, NamesTheSecretByTheTrimmedLowerCaseKeyName) {
    EXPECT_EQ(BlacklistKeys::Key(GetParam().KeyName), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BlacklistKeysKey,
                         ::testing::Values(KeyCase{"spamhaus", "ondrel-list-key:spamhaus"},
                                           KeyCase{"abusix", "ondrel-list-key:abusix"},
                                           KeyCase{"  SpamHaus \t", "ondrel-list-key:spamhaus"},
                                           KeyCase{"My List", "ondrel-list-key:my list"},
                                           KeyCase{"", "ondrel-list-key:"}));

TEST(BlacklistKeysKey, KeepsTheCataloguesKeysUnderTwoNames) {
    std::set<std::string> names;
    for (const DnsBlacklist& list : Blacklists::All()) {
        if (list.KeyName) names.insert(BlacklistKeys::Key(*list.KeyName));
    }
    EXPECT_EQ(names, (std::set<std::string>{"ondrel-list-key:abusix", "ondrel-list-key:spamhaus"}));
}

TEST(BlacklistKeysGet, ReadsTheKeyKeptUnderTheKeyName) {
    wrenhold::testing::MemorySecretStore store;
    const BlacklistKeys keys(store);
    EXPECT_EQ(keys.Get("spamhaus"), std::nullopt);

    store.Set("ondrel-list-key:spamhaus", "k3y");
    EXPECT_EQ(keys.Get("spamhaus"), "k3y");
    EXPECT_EQ(keys.Get(" Spamhaus "), "k3y");
    EXPECT_EQ(keys.Get("abusix"), std::nullopt);

    store.MakeUnreachable();
    EXPECT_EQ(keys.Get("spamhaus"), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
