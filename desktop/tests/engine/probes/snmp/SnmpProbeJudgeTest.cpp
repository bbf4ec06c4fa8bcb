// The SNMP probe's sign-in choices and its judgement of interface rows, without a device.
#include "engine/probes/snmp/SnmpProbe.h"

#include "engine/project/OndrelSecrets.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;
using Row = SnmpProbe::InterfaceRow;

OndrelMonitor V3Monitor(SnmpAuth auth, SnmpPrivacy privacy) {
    return OndrelMonitor{.Name = "Core Switch", .Kind = OndrelKind::Snmp, .Address = "10.0.0.2", .Port = 161,
                         .User = "monitor", .SnmpV3 = true, .Auth = auth, .Privacy = privacy};
}

class SnmpProbeCredentialsTest : public ::testing::Test {
protected:
    void Save(const OndrelMonitor& monitor, const std::string& password) {
        store_.Set(OndrelSecrets::Key(monitor.Name), password);
    }
    void SavePrivacy(const OndrelMonitor& monitor, const std::string& password) {
        store_.Set(OndrelSecrets::PrivacyKey(monitor.Name), password);
    }

    wrenhold::testing::MemorySecretStore store_;
    OndrelSecrets secrets_{store_};
    SnmpProbe probe_{&secrets_};
};

TEST_F(SnmpProbeCredentialsTest, AV2cMonitorSignsInWithItsSavedCommunityOrTheDefaultOne) {
    const OndrelMonitor monitor{.Name = "Core Switch", .Kind = OndrelKind::Snmp, .Address = "10.0.0.2", .Port = 161};

    const auto fallback = probe_.Credentials(monitor);
    ASSERT_TRUE(fallback.Credentials);
    EXPECT_FALSE(fallback.Credentials->V3);
    EXPECT_EQ(fallback.Credentials->Community, "vintor");
    EXPECT_EQ(fallback.Words, "v2c with the community vintor, as none is saved");
    EXPECT_FALSE(fallback.Problem);

    const SnmpProbe configured(&secrets_, {}, "campus-ro");
    EXPECT_EQ(configured.Credentials(monitor).Words, "v2c with the community campus-ro, as none is saved");
    EXPECT_EQ(SnmpProbe().Credentials(monitor).Credentials->Community, "vintor");

    Save(monitor, "s3cret-community");
    const auto saved = probe_.Credentials(monitor);
    EXPECT_EQ(saved.Credentials->Community, "s3cret-community");
    EXPECT_EQ(saved.Words, "v2c with the community saved");
}

TEST_F(SnmpProbeCredentialsTest, AV3MonitorSignsInAsItsUserWithItsProtocolsAndPasswords) {
    struct Case {
        const char* Name;
        SnmpAuth Auth;
        SnmpPrivacy Privacy;
        std::optional<std::string> Password;
        std::optional<std::string> PrivacyPassword;
        std::optional<std::string> SentPrivacy;
        std::string Words;
    };
    const std::string fallback = ", with the sign-in password, as no privacy password is saved";
    const Case cases[] = {
        {"SHA-256 and AES, no privacy password", SnmpAuth::Sha256, SnmpPrivacy::Aes, "authpass", std::nullopt,
         "authpass", "v3 as monitor, signed with SHA256, private with AES" + fallback},
        {"MD5 and DES with both", SnmpAuth::Md5, SnmpPrivacy::Des, "authpass", "privpass", "privpass",
         "v3 as monitor, signed with MD5, private with DES"},
        {"SHA without privacy", SnmpAuth::Sha, SnmpPrivacy::None, "authpass", "ignored", "authpass",
         "v3 as monitor, signed with SHA"},
        {"SHA-384", SnmpAuth::Sha384, SnmpPrivacy::None, "authpass", std::nullopt, "authpass",
         "v3 as monitor, signed with SHA384"},
        {"SHA-512", SnmpAuth::Sha512, SnmpPrivacy::Aes, "authpass", "privpass", "privpass",
         "v3 as monitor, signed with SHA512, private with AES"},
        {"unsigned without a password", SnmpAuth::None, SnmpPrivacy::None, std::nullopt, std::nullopt, std::nullopt,
         "v3 as monitor, unsigned"},
    };
    for (const auto& c : cases) {
        wrenhold::testing::MemorySecretStore store;
        const OndrelSecrets secrets(store);
        const OndrelMonitor monitor = V3Monitor(c.Auth, c.Privacy);
        if (c.Password) store.Set(OndrelSecrets::Key(monitor.Name), *c.Password);
        if (c.PrivacyPassword) store.Set(OndrelSecrets::PrivacyKey(monitor.Name), *c.PrivacyPassword);

        const auto signIn = SnmpProbe(&secrets).Credentials(monitor);
        ASSERT_TRUE(signIn.Credentials) << c.Name;
        const SnmpCredentials expected{.V3 = true, .Community = "vintor", .User = "monitor", .Auth = c.Auth,
                                       .AuthPassword = c.Password, .Privacy = c.Privacy,
                                       .PrivacyPassword = c.SentPrivacy};
        EXPECT_EQ(*signIn.Credentials, expected) << c.Name;
        EXPECT_EQ(signIn.Words, c.Words) << c.Name;
    }
}

TEST_F(SnmpProbeCredentialsTest, AV3MonitorThatSignsWithoutASavedPasswordHasTheHintInstead) {
    const OndrelMonitor monitor = V3Monitor(SnmpAuth::Sha, SnmpPrivacy::Aes);
    SavePrivacy(monitor, "privpass");

    const auto signIn = probe_.Credentials(monitor);
    EXPECT_FALSE(signIn.Credentials);
    EXPECT_FALSE(signIn.Words);
    EXPECT_EQ(signIn.Problem, OndrelSecrets::Hint(monitor, std::nullopt, std::nullopt));

    const SnmpProbe hinted(&secrets_, [](const OndrelMonitor& m) { return "save it for " + m.Name; });
    EXPECT_EQ(hinted.Credentials(monitor).Problem, "save it for Core Switch");
    // Without a secret store nothing is ever saved.
    EXPECT_EQ(SnmpProbe().Credentials(monitor).Problem, OndrelSecrets::Hint(monitor, std::nullopt, std::nullopt));
}

SnmpValue Counter(std::uint64_t count) {
    SnmpValue value;
    value.Tag = 0x46;
    value.Unsigned = count;
    return value;
}

SnmpValue Integer(std::int64_t number) {
    SnmpValue value;
    value.Tag = 0x02;
    value.Number = number;
    return value;
}

TEST(SnmpProbeCountTest, ACounterIsItsUnsignedNumberOrAPositiveSignedOne) {
    SnmpValue text;
    text.Tag = 0x04;
    text.Bytes = std::vector<std::uint8_t>{'7'};
    SnmpProbe::Column column;
    column.Set(1, Counter(18'446'744'073'709'551'615ULL));
    column.Set(2, Integer(42));
    column.Set(3, Integer(-5));
    column.Set(4, text);
    column.Set(5, Counter(7));
    column.Set(5, Counter(9));  // a later binding replaces the value in its place

    EXPECT_EQ(SnmpProbe::Count(column, 1), 18'446'744'073'709'551'615ULL);
    EXPECT_EQ(SnmpProbe::Count(column, 2), 42U);
    EXPECT_EQ(SnmpProbe::Count(column, 3), 0U);
    EXPECT_EQ(SnmpProbe::Count(column, 4), 0U);
    EXPECT_EQ(SnmpProbe::Count(column, 5), 9U);
    EXPECT_EQ(SnmpProbe::Count(column, 6), 0U);
    EXPECT_EQ(column.Indexes(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

class SnmpProbeInterfacesTest : public ::testing::Test {
protected:
    static constexpr auto Now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 10h;

    void Judge(std::vector<std::string> named, const std::vector<Row>& rows,
               const std::optional<SnmpProbe::Reading>& last = std::nullopt,
               const std::optional<std::string>& failure = std::nullopt) {
        const OndrelMonitor monitor{.Name = "Switch", .Kind = OndrelKind::Snmp, .Address = "10.0.0.2", .Port = 161,
                                    .Interfaces = std::move(named)};
        SnmpProbe::JudgeInterfaces(monitor, rows, failure, last, Now, details_, findings_);
    }

    std::vector<CheckDetail> details_;
    std::vector<AlertFinding> findings_;
};

Row Interface(std::int32_t index, std::string name, bool enabled = true, bool up = true) {
    return Row{.Index = index, .Name = std::move(name), .Description = "port " + std::to_string(index),
               .Enabled = enabled, .Up = up, .InOctets = 0, .OutOctets = 0, .Errors = 0};
}

TEST_F(SnmpProbeInterfacesTest, TheInterfacesDetailCountsRowsAndNamesTheFirstTenThatAreDownButEnabled) {
    std::vector<Row> rows{Interface(1, "uplink"), Interface(2, "spare", false, false)};
    for (int i = 3; i <= 14; ++i) rows.push_back(Interface(i, "ge" + std::to_string(i), true, false));

    Judge({}, rows);

    ASSERT_EQ(details_.size(), 1U);
    EXPECT_EQ(details_[0],
              (CheckDetail{"Interfaces", "14, 1 up; down: ge3, ge4, ge5, ge6, ge7, ge8, ge9, ge10, ge11, ge12"}));
    EXPECT_TRUE(findings_.empty());
}

TEST_F(SnmpProbeInterfacesTest, NamedInterfacesAreJudgedByNameOrDescriptionIgnoringCase) {
    const std::vector<Row> rows{Interface(1, "uplink"), Interface(2, "spare", false, false),
                                Interface(3, "ge3", true, false)};

    Judge({"UPLINK", "Port 2", "ge3", "missing"}, rows);

    const std::vector<CheckDetail> expected{
        {"Interfaces", "3, 1 up; down: ge3"},
        {"Interface uplink", "up"},
        {"Interface spare", "shut down"},
        {"Interface ge3", "down"},
    };
    EXPECT_EQ(details_, expected);
    ASSERT_EQ(findings_.size(), 1U);
    EXPECT_EQ(findings_[0], (AlertFinding{AlertRule::Interfaces, HealthState::Critical,
                                          "spare is shut down. ge3 is down. There is no interface named missing."}));
}

TEST_F(SnmpProbeInterfacesTest, CountersSinceTheLastReadingGiveRatesAndErrors) {
    Row grown = Interface(1, "uplink");
    grown.InOctets = 8'500'000;
    grown.OutOctets = 1'000'000;
    grown.Errors = 13;
    const SnmpProbe::Reading last{.AtUtc = Now - 60s, .OndrelTime = 100,
                                  .Counters = {{1, {.InOctets = 1'000'000, .OutOctets = 250'000, .Errors = 10}}}};

    Judge({"uplink"}, {grown}, last);

    ASSERT_EQ(details_.size(), 2U);
    EXPECT_EQ(details_[1],
              (CheckDetail{"Interface uplink", "up, in 1 Mbit/s, out 100 kbit/s, 3 errors since the last check"}));
    ASSERT_EQ(findings_.size(), 1U);
    EXPECT_EQ(findings_[0],
              (AlertFinding{AlertRule::Interfaces, HealthState::Warning, "uplink had 3 errors since the last check."}));
}

TEST_F(SnmpProbeInterfacesTest, CountersThatWentDownOrAreUnknownGiveNoRatesOrErrors) {
    struct Case {
        const char* Name;
        std::optional<SnmpProbe::Reading> Last;
        std::uint64_t OutOctets;
        std::uint64_t Errors;
        const char* Words;
    };
    const auto reading = [](std::chrono::system_clock::time_point at) {
        return SnmpProbe::Reading{.AtUtc = at, .OndrelTime = 0,
                                  .Counters = {{1, {.InOctets = 1'000, .OutOctets = 1'000, .Errors = 5}}}};
    };
    const Case cases[] = {
        {"no last reading", std::nullopt, 2'000, 5, "up"},
        {"no counters for the row", SnmpProbe::Reading{.AtUtc = Now - 60s, .OndrelTime = 0, .Counters = {}}, 2'000, 5,
         "up"},
        {"an octet counter went down", reading(Now - 60s), 500, 5, "up, no errors since the last check"},
        {"the error counter went down", reading(Now - 60s), 1'000, 2, "up, in 0 bit/s, out 0 bit/s"},
        {"no time passed", reading(Now), 2'000, 5, "up, no errors since the last check"},
    };
    for (const auto& c : cases) {
        details_.clear();
        findings_.clear();
        Row row = Interface(1, "uplink");
        row.InOctets = 1'000;
        row.OutOctets = c.OutOctets;
        row.Errors = c.Errors;
        Judge({"uplink"}, {row}, c.Last);
        ASSERT_EQ(details_.size(), 2U) << c.Name;
        EXPECT_EQ(details_[1].Value, c.Words) << c.Name;
        EXPECT_TRUE(findings_.empty()) << c.Name;
    }
}

TEST_F(SnmpProbeInterfacesTest, MoreErrorsThanA32BitCountAreWordedAsTheLargestOne) {
    Row row = Interface(1, "uplink");
    row.Errors = 10'000'000'000ULL;
    const SnmpProbe::InterfaceCounters zero{.InOctets = 0, .OutOctets = 0, .Errors = 0};
    Judge({"uplink"}, {row}, SnmpProbe::Reading{.AtUtc = Now - 60s, .OndrelTime = 0, .Counters = {{1, zero}}});
    EXPECT_EQ(details_[1].Value, "up, in 0 bit/s, out 0 bit/s, 2,147,483,647 errors since the last check");
    EXPECT_EQ(findings_.at(0).Message, "uplink had 2,147,483,647 errors since the last check.");
}

TEST_F(SnmpProbeInterfacesTest, AFailedWalkIsADetailAndAWarningOnlyWhenInterfacesAreNamed) {
    const std::string failure = "The interfaces could not be read: 10.0.0.2:161 did not answer SNMP within 2 seconds.";

    Judge({}, {}, std::nullopt, failure);
    EXPECT_EQ(details_, (std::vector<CheckDetail>{{"Interfaces", failure}}));
    EXPECT_TRUE(findings_.empty());

    details_.clear();
    Judge({"uplink"}, {}, std::nullopt, failure);
    EXPECT_EQ(details_, (std::vector<CheckDetail>{{"Interfaces", failure}}));
    EXPECT_EQ(findings_, (std::vector<AlertFinding>{{AlertRule::Interfaces, HealthState::Warning, failure}}));
}

TEST_F(SnmpProbeInterfacesTest, NoRowsGiveNoInterfacesDetail) {
    Judge({}, {});
    EXPECT_TRUE(details_.empty());
    EXPECT_TRUE(findings_.empty());
}

}  // namespace
}  // namespace wrenhold::ondrel
