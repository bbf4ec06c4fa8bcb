#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/text/Text.h"
#include "engine/probes/blacklist/Blacklists.h"

namespace wrenhold::ondrel::test {
namespace {

const DnsBlacklist& Named(std::string_view name) {
    for (const DnsBlacklist& list : Blacklists::All()) {
        if (list.Name == name) return list;
    }
    throw std::invalid_argument("no list named " + std::string(name));
}

TEST(BlacklistsCatalogue, HoldsTheCuratedListsInTheirOrder) {
    const std::vector<std::string> expected = {
        "Spamhaus ZEN", "SpamCop", "Barracuda", "PSBL", "UCEPROTECT Level 1", "UCEPROTECT Level 2",
        "UCEPROTECT Level 3", "Mailspike", "GBUdb Truncate", "DroneBL", "Anonmails", "NiX Spam", "0spam",
        "InterServer", "s5h", "Nordspam", "SPFBL", "WPBL", "Shared Blocklist", "IMP Spam", "IMP Worm",
        "SpamRATS Dyna", "SpamRATS NoPtr", "SpamRATS Spam", "SEM Black", "SEM Backscatter", "Backscatterer",
        "Abusix Mail Intelligence", "Spamhaus DBL", "SURBL", "URIBL", "SEM URI", "SEM URI Red", "Nordspam DBL",
        "Abusix Domains"};
    std::vector<std::string> names;
    for (const DnsBlacklist& list : Blacklists::All()) names.push_back(list.Name);
    EXPECT_EQ(names, expected);
}

TEST(BlacklistsCatalogue, ListsAddressesFirstThenDomains) {
    const auto& all = Blacklists::All();
    ASSERT_EQ(all.size(), 35U);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Target, i < 28 ? BlacklistTarget::Address : BlacklistTarget::Domain) << all[i].Name;
    }
}

TEST(BlacklistsCatalogue, EveryListHasItsOwnZoneAndAPage) {
    std::set<std::string> zones;
    for (const DnsBlacklist& list : Blacklists::All()) {
        EXPECT_FALSE(list.Zone.empty()) << list.Name;
        EXPECT_EQ(list.Zone, text::ToLower(list.Zone)) << list.Name;
        EXPECT_TRUE(list.Site.starts_with("https://")) << list.Name;
        EXPECT_TRUE(zones.insert(list.Zone).second) << "zone used twice: " << list.Zone;
    }
}

TEST(BlacklistsCatalogue, OnlySpamhausAndAbusixTakeKeys) {
    std::vector<std::string> keyed;
    for (const DnsBlacklist& list : Blacklists::All()) {
        EXPECT_EQ(list.TakesKey(), list.KeyZone.has_value()) << list.Name;
        if (list.NeedsKey) {
            EXPECT_TRUE(list.TakesKey()) << list.Name;
        }
        if (list.TakesKey()) keyed.push_back(list.Name + "=" + *list.KeyName);
    }
    EXPECT_EQ(keyed, (std::vector<std::string>{"Spamhaus ZEN=spamhaus", "Abusix Mail Intelligence=abusix",
                                               "Spamhaus DBL=spamhaus", "Abusix Domains=abusix"}));

    const DnsBlacklist& zen = Named("Spamhaus ZEN");
    EXPECT_FALSE(zen.NeedsKey);
    EXPECT_NE(zen.KeyZone, zen.Zone);
    const DnsBlacklist& dbl = Named("Spamhaus DBL");
    EXPECT_FALSE(dbl.NeedsKey);
    EXPECT_NE(dbl.KeyZone, dbl.Zone);
    for (const char* name : {"Abusix Mail Intelligence", "Abusix Domains"}) {
        EXPECT_TRUE(Named(name).NeedsKey) << name;
        EXPECT_EQ(Named(name).KeyZone, Named(name).Zone) << name;
    }
}

TEST(BlacklistsCatalogue, GivesSomeListsTheirOwnRefusalAnswers) {
    std::vector<std::string> withRefusals;
    for (const DnsBlacklist& list : Blacklists::All()) {
        if (!list.Refused.empty()) withRefusals.push_back(list.Name);
    }
    EXPECT_EQ(withRefusals, (std::vector<std::string>{"Spamhaus DBL", "SURBL", "URIBL"}));
    EXPECT_EQ(Named("Spamhaus DBL").Refused.Items(), std::vector<std::string>{"127.0.1.255"});
    EXPECT_EQ(Named("SURBL").Refused.Items(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(Named("URIBL").Refused.Items(), std::vector<std::string>{"127.0.0.1"});
}

TEST(BlacklistsCatalogue, FieldsOfSomeLists) {
    const DnsBlacklist& spamcop = Named("SpamCop");
    EXPECT_EQ(spamcop.Zone, "bl.spamcop.net");
    EXPECT_EQ(spamcop.Target, BlacklistTarget::Address);
    EXPECT_EQ(spamcop.KeyName, std::nullopt);
    EXPECT_EQ(spamcop.KeyZone, std::nullopt);
    EXPECT_FALSE(spamcop.NeedsKey);
    EXPECT_FALSE(spamcop.TakesKey());

    const DnsBlacklist& zen = Named("Spamhaus ZEN");
    EXPECT_EQ(zen.Zone, "zen.spamhaus.org");
    EXPECT_EQ(zen.KeyZone, "zen.dq.spamhaus.net");

    const DnsBlacklist& abusix = Named("Abusix Domains");
    EXPECT_EQ(abusix.Zone, "dblack.mail.abusix.zone");
    EXPECT_EQ(abusix.Target, BlacklistTarget::Domain);
}

TEST(BlacklistsCatalogue, IsBuiltOnce) {
    // Lists compare their refusal answers by identity: lists picked in separate calls are equal
    // only when both are copies of the one catalogue.
    const std::vector<std::string> byName = {"SURBL"};
    const std::vector<std::string> byZone = {"multi.surbl.org"};
    EXPECT_EQ(Blacklists::For(byName, BlacklistTarget::Domain), Blacklists::For(byZone, BlacklistTarget::Domain));
}

TEST(DnsBlacklistZoneFor, AsksWithAKeyOnlyWhereTheListTakesOne) {
    const DnsBlacklist& zen = Named("Spamhaus ZEN");
    EXPECT_EQ(zen.ZoneFor(std::nullopt), "zen.spamhaus.org");
    EXPECT_EQ(zen.ZoneFor("k3y"), "k3y.zen.dq.spamhaus.net");
    EXPECT_EQ(zen.ZoneFor(" k3y \n"), "k3y.zen.dq.spamhaus.net");
    EXPECT_EQ(zen.ZoneFor(""), "zen.spamhaus.org");
    EXPECT_EQ(zen.ZoneFor("  "), "zen.spamhaus.org");

    const DnsBlacklist& abusix = Named("Abusix Mail Intelligence");
    EXPECT_EQ(abusix.ZoneFor("k3y"), "k3y.combined.mail.abusix.zone");
    EXPECT_EQ(abusix.ZoneFor(std::nullopt), std::nullopt);
    EXPECT_EQ(abusix.ZoneFor(""), std::nullopt);

    // A key given to a list without a key zone is not used.
    EXPECT_EQ(Named("SpamCop").ZoneFor("k3y"), "bl.spamcop.net");
}

struct RefusalCase {
    const char* List;
    const char* Answer;
    bool Refused;
};

// Test names show the list and its answer.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.List << " answers " << ::testing::PrintToString(c.Answer);
}

class DnsBlacklistIsRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DnsBlacklistIsRefused, KnowsEachListsRefusals) {
    EXPECT_EQ(Named(GetParam().List).IsRefused(GetParam().Answer), GetParam().Refused);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DnsBlacklistIsRefused,
    ::testing::Values(RefusalCase{"SpamCop", "127.255.255.254", true}, RefusalCase{"SpamCop", "127.255.255.252", true},
                      RefusalCase{"SpamCop", "127.0.0.2", false}, RefusalCase{"SpamCop", "127.0.0.1", false},
                      RefusalCase{"SpamCop", "127.255.25.1", false}, RefusalCase{"SpamCop", "127.255.255", false},
                      RefusalCase{"Spamhaus DBL", "127.0.1.255", true},
                      RefusalCase{"Spamhaus DBL", "127.0.1.2", false},
                      RefusalCase{"Spamhaus DBL", "127.255.255.254", true},
                      RefusalCase{"Spamhaus ZEN", "127.0.1.255", false}, RefusalCase{"SURBL", "127.0.0.1", true},
                      RefusalCase{"URIBL", "127.0.0.1", true}, RefusalCase{"URIBL", "127.0.0.2", false},
                      // Answers compare exactly.
                      RefusalCase{"SURBL", "127.0.0.10", false}, RefusalCase{"SURBL", " 127.0.0.1", false}));

TEST(BlacklistsFor, WithoutEntriesTakesTheWholeCatalogue) {
    EXPECT_EQ(Blacklists::For({}, BlacklistTarget::Address), Blacklists::All());
    EXPECT_EQ(Blacklists::For({}, BlacklistTarget::Domain), Blacklists::All());
}

TEST(BlacklistsFor, PicksCatalogueListsByNameOrZoneIgnoringCase) {
    const std::vector<std::string> entries = {"spamcop", "ZEN.SPAMHAUS.ORG", "Spamhaus DBL", "spamcop"};
    const auto lists = Blacklists::For(entries, BlacklistTarget::Address);
    ASSERT_EQ(lists.size(), 4U);
    EXPECT_EQ(lists[0], Named("SpamCop"));
    EXPECT_EQ(lists[1], Named("Spamhaus ZEN"));
    // The catalogue's list is taken whatever the monitor's target kind.
    EXPECT_EQ(lists[2], Named("Spamhaus DBL"));
    EXPECT_EQ(lists[3], Named("SpamCop"));
}

TEST(BlacklistsFor, MakesAListOfItsOwnForAnyOtherEntry) {
    const std::vector<std::string> entries = {"My.Own.List", " bl.spamcop.net"};
    const auto lists = Blacklists::For(entries, BlacklistTarget::Domain);
    ASSERT_EQ(lists.size(), 2U);

    DnsBlacklist own;
    own.Name = "My.Own.List";
    own.Zone = "my.own.list";
    own.Target = BlacklistTarget::Domain;
    EXPECT_EQ(lists[0], own);
    EXPECT_EQ(lists[0].Site, "");
    EXPECT_FALSE(lists[0].TakesKey());
    EXPECT_TRUE(lists[0].Refused.empty());

    // Entries are not trimmed: with a space it is no catalogue zone.
    EXPECT_EQ(lists[1].Name, " bl.spamcop.net");
    EXPECT_EQ(lists[1].Zone, " bl.spamcop.net");
    EXPECT_EQ(lists[1].Site, "");
}

struct QueryCase {
    const char* Target;
    const char* Expected;
};

// Test names show the target.
void PrintTo(const QueryCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.Target); }

class BlacklistsQueryName : public ::testing::TestWithParam<QueryCase> {};

TEST_P(BlacklistsQueryName, FormsTheNameToAsk) {
    EXPECT_EQ(Blacklists::QueryName(GetParam().Target, "zone.example"), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlacklistsQueryName,
    ::testing::Values(QueryCase{"192.0.2.1", "1.2.0.192.zone.example"},
                      QueryCase{"127.0.0.2", "2.0.0.127.zone.example"},
                      QueryCase{" 198.51.100.255 ", "255.100.51.198.zone.example"},
                      QueryCase{"Mail.Example.COM.", "mail.example.com.zone.example"},
                      QueryCase{"  example.org..  ", "example.org.zone.example"},
                      QueryCase{"invalid", "invalid.zone.example"},
                      // Not an IPv4 address: asked as a name.
                      QueryCase{"192.0.2", "192.0.2.zone.example"},
                      QueryCase{"192.0.2.256", "192.0.2.256.zone.example"},
                      // IPv6 in the reversed-nibble form of RFC 5782.
                      QueryCase{"2001:DB8::1",
                                "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.zone.example"},
                      QueryCase{"::ffff:192.0.2.1",
                                "1.0.2.0.0.0.0.c.f.f.f.f.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.zone.example"}));

TEST(BlacklistsTestPoints, AreTheEntriesNoWorkingListLists) {
    EXPECT_EQ(Blacklists::TestPoints(BlacklistTarget::Address), "127.0.0.1");
    EXPECT_EQ(Blacklists::TestPoints(BlacklistTarget::Domain), "invalid");
}

}  // namespace
}  // namespace wrenhold::ondrel::test
