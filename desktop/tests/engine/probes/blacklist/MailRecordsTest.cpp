#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/probes/blacklist/MailRecords.h"

namespace wrenhold::ondrel {

// Verdicts as text in a failing test's message.
void PrintTo(const MailRecordCheck& check, std::ostream* out) {
    *out << check.Record << " " << static_cast<int>(check.State) << " \"" << check.Found << "\"";
}

namespace test {
namespace {

using monitor::HealthState;

text::IgnoreCaseSet Names(const std::vector<std::string_view>& names) {
    text::IgnoreCaseSet set;
    for (const std::string_view name : names) set.Add(name);
    return set;
}

// MX ---------------------------------------------------------------------------------------------

struct MxCase {
    const char* Name;
    std::vector<MxHost> Records;
    std::vector<std::string_view> LookedUp;
    std::vector<std::string_view> Resolved;
    HealthState State;
    const char* Found;
};

// Test names show the case's name.
void PrintTo(const MxCase& c, std::ostream* out) { *out << c.Name; }

class MailRecordsMx : public ::testing::TestWithParam<MxCase> {};

TEST_P(MailRecordsMx, JudgesTheRecordsAndTheirAddresses) {
    const MxCase& c = GetParam();
    EXPECT_EQ(MailRecords::Mx(c.Records, Names(c.LookedUp), Names(c.Resolved)),
              (MailRecordCheck{"MX", c.State, c.Found}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailRecordsMx,
    ::testing::Values(
        MxCase{"None", {}, {}, {}, HealthState::Critical, "No MX record, so mail for the domain has nowhere to go."},
        MxCase{"NullMx", {{".", 0}}, {}, {}, HealthState::Ok, "A null MX: the domain says it takes no mail."},
        MxCase{"EmptyNullMx", {{"", 0}}, {}, {}, HealthState::Ok, "A null MX: the domain says it takes no mail."},
        MxCase{"OneResolved", {{"mx.example.com.", 10}}, {"mx.example.com"}, {"mx.example.com"}, HealthState::Ok,
               "mx.example.com (10)"},
        MxCase{"SecondResolved",
               {{"b.example.com.", 20}, {"a.example.com.", 10}},
               {"a.example.com", "b.example.com"},
               {"a.example.com"},
               HealthState::Warning,
               "a.example.com (10), b.example.com (20), and b.example.com has no address."},
        MxCase{"NoneResolved",
               {{"b.example.com.", 20}, {"a.example.com.", 10}},
               {"a.example.com", "b.example.com"},
               {},
               HealthState::Critical,
               "a.example.com (10), b.example.com (20), and none of them has an address, so mail can not be "
               "delivered."},
        MxCase{"TwoMissing",
               {{"c.example.com", 30}, {"b.example.com", 20}, {"a.example.com", 10}},
               {"a.example.com", "b.example.com", "c.example.com"},
               {"c.example.com"},
               HealthState::Warning,
               "a.example.com (10), b.example.com (20), c.example.com (30), and a.example.com, b.example.com have no "
               "address."},
        // Equal preferences go by host ignoring case; a host is matched ignoring case.
        MxCase{"EqualPreferences",
               {{"Mx2.Example.com.", 5}, {"mx1.example.com.", 5}},
               {"mx1.example.com", "mx2.example.com"},
               {"MX1.example.com", "mx2.EXAMPLE.com"},
               HealthState::Ok,
               "mx1.example.com (5), Mx2.Example.com (5)"},
        // Hosts beyond those looked up are listed but not called missing.
        MxCase{"NotLookedUp",
               {{"a.example.com.", 10}, {"d.example.com.", 40}},
               {"a.example.com"},
               {"a.example.com"},
               HealthState::Ok,
               "a.example.com (10), d.example.com (40)"},
        // A null MX beside other records is only one of them.
        MxCase{"NullAmongOthers",
               {{".", 0}, {"a.example.com.", 10}},
               {"a.example.com"},
               {"a.example.com"},
               HealthState::Ok,
               " (0), a.example.com (10)"}),
    [](const ::testing::TestParamInfo<MxCase>& param) { return std::string(param.param.Name); });

// SPF --------------------------------------------------------------------------------------------

struct TextCase {
    const char* Name;
    std::vector<std::string> Texts;
    HealthState State;
    std::string Found;
};

// Test names show the case's name.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Name; }

std::string Includes(int count) {
    std::string terms;
    for (int i = 0; i < count; ++i) terms += " include:s" + std::to_string(i) + ".example.net";
    return terms;
}

class MailRecordsSpf : public ::testing::TestWithParam<TextCase> {};

TEST_P(MailRecordsSpf, JudgesTheDomainsSpfRecord) {
    EXPECT_EQ(MailRecords::Spf(GetParam().Texts), (MailRecordCheck{"SPF", GetParam().State, GetParam().Found}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailRecordsSpf,
    ::testing::Values(
        TextCase{"None",
                 {"google-site-verification=abc", "v=spf1x -all"},
                 HealthState::Warning,
                 "No SPF record, so receivers can not tell which servers may send the domain's mail."},
        TextCase{"Two",
                 {"v=spf1 -all", "  V=SPF1 mx ~all"},
                 HealthState::Warning,
                 "2 SPF records, and there must be one: receivers fail them all. Join them into one."},
        TextCase{"Fine", {"other", "  v=spf1 mx ip4:192.0.2.0/24 -all  "}, HealthState::Ok, "v=spf1 mx ip4:192.0.2.0/24 -all"},
        TextCase{"VersionAlone", {"v=spf1"}, HealthState::Warning,
                 "v=spf1: it ends with no all and no redirect, so it says nothing of other servers. End it with "
                 "~all or -all."},
        TextCase{"TabAfterVersion", {"v=spf1\t~all"}, HealthState::Warning,
                 "v=spf1\t~all: it ends with no all and no redirect, so it says nothing of other servers. End it "
                 "with ~all or -all."},
        TextCase{"PlusAll", {"v=spf1 mx +all"}, HealthState::Warning,
                 "v=spf1 mx +all: it ends with +all, which lets every server send as the domain. End it with ~all or "
                 "-all."},
        TextCase{"BareAll", {"v=spf1 mx ALL"}, HealthState::Warning,
                 "v=spf1 mx ALL: it ends with all, which lets every server send as the domain. End it with ~all or "
                 "-all."},
        TextCase{"NeutralAll", {"v=spf1 mx ?all"}, HealthState::Ok, "v=spf1 mx ?all"},
        TextCase{"Redirect", {"v=spf1 redirect=_spf.example.net"}, HealthState::Ok, "v=spf1 redirect=_spf.example.net"},
        TextCase{"TenLookups", {"v=spf1" + Includes(10) + " -all"}, HealthState::Ok, "v=spf1" + Includes(10) + " -all"},
        TextCase{"ElevenLookups", {"v=spf1" + Includes(11) + " -all"}, HealthState::Warning,
                 "v=spf1" + Includes(11) +
                     " -all: 11 lookups at its top level, past the 10 SPF allows, so receivers fail it."},
        TextCase{"RedirectCounts", {"v=spf1" + Includes(10) + " redirect=_spf.example.net"}, HealthState::Warning,
                 "v=spf1" + Includes(10) +
                     " redirect=_spf.example.net: 11 lookups at its top level, past the 10 SPF allows, so receivers "
                     "fail it."}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return std::string(param.param.Name); });

struct TermCase {
    const char* Term;
    bool Costs;
};

// Test names show the term.
void PrintTo(const TermCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.Term); }

class MailRecordsCostsLookup : public ::testing::TestWithParam<TermCase> {};

TEST_P(MailRecordsCostsLookup, CountsTheTermsThatAskDns) {
    EXPECT_EQ(MailRecords::CostsLookup(GetParam().Term), GetParam().Costs) << GetParam().Term;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailRecordsCostsLookup,
    ::testing::Values(TermCase{"a", true}, TermCase{"mx", true}, TermCase{"ptr", true}, TermCase{"-a", true},
                      TermCase{"~mx", true}, TermCase{"?ptr", true}, TermCase{"+include:x.example", true},
                      TermCase{"a:mail.example.com", true}, TermCase{"a/24", true}, TermCase{"mx:example.com", true},
                      TermCase{"mx/24", true}, TermCase{"ptr:example.com", true}, TermCase{"exists:%{i}.x.example", true},
                      TermCase{"redirect=_spf.example.com", true}, TermCase{"ip4:192.0.2.1", false},
                      TermCase{"ip6:2001:db8::/32", false}, TermCase{"exp=explain.example.com", false},
                      TermCase{"-all", false}, TermCase{"all", false}, TermCase{"aa", false}, TermCase{"mxs", false},
                      TermCase{"include", false}));

// DMARC ------------------------------------------------------------------------------------------

class MailRecordsDmarc : public ::testing::TestWithParam<TextCase> {};

TEST_P(MailRecordsDmarc, JudgesTheDomainsDmarcRecord) {
    EXPECT_EQ(MailRecords::Dmarc(GetParam().Texts), (MailRecordCheck{"DMARC", GetParam().State, GetParam().Found}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailRecordsDmarc,
    ::testing::Values(
        TextCase{"None",
                 {"v=spf1 -all"},
                 HealthState::Warning,
                 "No DMARC record at _dmarc, so receivers are not told what to do with mail that fails SPF and DKIM."},
        TextCase{"Two",
                 {"v=DMARC1; p=reject", "v=dmarc1; p=none"},
                 HealthState::Warning,
                 "2 DMARC records, and there must be one: receivers ignore them all."},
        TextCase{"NoneInCapitals", {" v=DMARC1; P = NONE ; rua=mailto:d@example.com "}, HealthState::Ok,
                 "v=DMARC1; P = NONE ; rua=mailto:d@example.com. Its policy is none, which only reports; quarantine "
                 "or reject protects the domain."},
        TextCase{"Quarantine", {"v=DMARC1; p=quarantine"}, HealthState::Ok, "v=DMARC1; p=quarantine"},
        TextCase{"Reject", {"v=DMARC1;;p=reject;"}, HealthState::Ok, "v=DMARC1;;p=reject;"},
        TextCase{"NoPolicy", {"v=DMARC1; rua=mailto:d@example.com; p"}, HealthState::Warning,
                 "v=DMARC1; rua=mailto:d@example.com; p: it has no policy, a p= of none, quarantine or reject, so "
                 "receivers ignore it."},
        TextCase{"OtherPolicy", {"v=DMARC1; p=block"}, HealthState::Warning,
                 "v=DMARC1; p=block: it has no policy, a p= of none, quarantine or reject, so receivers ignore it."},
        // A repeated tag: the first counts.
        TextCase{"RepeatedPolicy", {"v=DMARC1; p=reject; p=none"}, HealthState::Ok, "v=DMARC1; p=reject; p=none"}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return std::string(param.param.Name); });

// DKIM -------------------------------------------------------------------------------------------

class MailRecordsDkim : public ::testing::TestWithParam<TextCase> {};

TEST_P(MailRecordsDkim, JudgesTheSelectorsKey) {
    EXPECT_EQ(MailRecords::Dkim("s1", GetParam().Texts), (MailRecordCheck{"DKIM s1", GetParam().State, GetParam().Found}));
}

const std::string Ed25519Key = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

INSTANTIATE_TEST_SUITE_P(
    Table, MailRecordsDkim,
    ::testing::Values(
        TextCase{"None", {"v=DKIM1; k=rsa"}, HealthState::Warning,
                 "No DKIM key at s1._domainkey, so mail signed with that selector fails DKIM."},
        TextCase{"Revoked", {"v=DKIM1; k=rsa; p="}, HealthState::Warning,
                 "The DKIM key at s1._domainkey is empty, which means it was revoked."},
        TextCase{"RevokedWithSpaces", {"v=DKIM1; p=   ; t=s"}, HealthState::Warning,
                 "The DKIM key at s1._domainkey is empty, which means it was revoked."},
        // "p=" inside another tag's value finds the record, but it has no p tag.
        TextCase{"NoKeyTag", {"v=DKIM1; n=ap=x"}, HealthState::Warning,
                 "The DKIM key at s1._domainkey is empty, which means it was revoked."},
        TextCase{"Ed25519", {"v=DKIM1; k=ed25519; p=" + Ed25519Key}, HealthState::Ok,
                 "A ed25519 key of 44 characters at s1._domainkey."},
        TextCase{"RsaByDefault", {"other", "v=DKIM1; P= MIGfMA0 ;"}, HealthState::Ok,
                 "A rsa key of 7 characters at s1._domainkey."},
        TextCase{"FirstKeyRecord", {"p=abc", "p=abcdef"}, HealthState::Ok, "A rsa key of 3 characters at s1._domainkey."}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace test
}  // namespace wrenhold::ondrel
