#include "app/Views/OndrelWords.h"

#include "app/FixedCulture.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelSettings.h"
#include "engine/store/OndrelFigure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

using monitor::HealthState;
using ondrel::OndrelFigure;
using ondrel::OndrelKind;
using ondrel::OndrelMonitor;
using namespace std::chrono_literals;

const QLocale English(QLocale::English, QLocale::UnitedStates);

TEST(OndrelWordsTest, StateWordsEveryStateAndNone) {
    EXPECT_EQ(OndrelWords::State(HealthState::Ok), "fine");
    EXPECT_EQ(OndrelWords::State(HealthState::Warning), "warning");
    EXPECT_EQ(OndrelWords::State(HealthState::Critical), "down");
    EXPECT_EQ(OndrelWords::State(HealthState::Failed), "failed");
    EXPECT_EQ(OndrelWords::State(HealthState::NotAvailable), "not checked yet");
    EXPECT_EQ(OndrelWords::State(std::nullopt), "not checked yet");
    EXPECT_EQ(OndrelWords::State(static_cast<HealthState>(9)), "not checked yet");
}

TEST(OndrelWordsTest, KindWordsEveryKind) {
    const struct {
        OndrelKind kind;
        const char* words;
    } cases[] = {
        {OndrelKind::Url, "URL"},           {OndrelKind::Certificate, "certificate"},
        {OndrelKind::Domain, "domain"},     {OndrelKind::Ping, "ping"},
        {OndrelKind::Port, "port"},         {OndrelKind::Dns, "DNS"},
        {OndrelKind::Mail, "mail"},         {OndrelKind::Ftp, "FTP"},
        {OndrelKind::Heartbeat, "heartbeat"}, {OndrelKind::Host, "host"},
        {OndrelKind::Blacklist, "blacklist"}, {OndrelKind::Snmp, "SNMP device"},
        {OndrelKind::Azure, "Azure resource"}, {OndrelKind::Aws, "AWS resource"},
    };
    for (const auto& c : cases) EXPECT_EQ(OndrelWords::Kind(c.kind), c.words) << static_cast<int>(c.kind);
}

struct WhereCase {
    const char* name;
    OndrelMonitor monitor;
    const char* words;
};

void PrintTo(const WhereCase& c, std::ostream* out) { *out << c.name; }

class OndrelWordsWhereTest : public ::testing::TestWithParam<WhereCase> {};

TEST_P(OndrelWordsWhereTest, WordsTheTargetByKind) {
    EXPECT_EQ(OndrelWords::Where(GetParam().monitor), GetParam().words);
}

constexpr const char* QueueId =
    "/subscriptions/1/resourceGroups/rg-web/providers/Microsoft.ServiceBus/namespaces/shop-db/queues/orders";

INSTANTIATE_TEST_SUITE_P(
    EveryKind, OndrelWordsWhereTest,
    ::testing::Values(
        WhereCase{"certificate without port",
                  {.Kind = OndrelKind::Certificate, .Address = "example.com"},
                  "example.com"},
        WhereCase{"certificate with port",
                  {.Kind = OndrelKind::Certificate, .Address = "example.com", .Port = 8443},
                  "example.com:8443"},
        WhereCase{"port 0", {.Kind = OndrelKind::Port, .Address = "example.com"}, "example.com:0"},
        WhereCase{"port", {.Kind = OndrelKind::Port, .Address = "db.local", .Port = 5432}, "db.local:5432"},
        WhereCase{"dns without resolver",
                  {.Kind = OndrelKind::Dns, .Address = "example.com", .RecordType = "MX"},
                  "MX record of example.com"},
        WhereCase{"dns with resolver",
                  {.Kind = OndrelKind::Dns, .Address = "example.com", .Resolver = "1.1.1.1"},
                  "A record of example.com at 1.1.1.1"},
        WhereCase{"mail without port",
                  {.Kind = OndrelKind::Mail, .Address = "mail.example.com", .Protocol = "smtp"},
                  "SMTP on mail.example.com"},
        WhereCase{"mail with port",
                  {.Kind = OndrelKind::Mail, .Address = "mail.example.com", .Port = 993, .Protocol = "imap"},
                  "IMAP on mail.example.com:993"},
        WhereCase{"ftp", {.Kind = OndrelKind::Ftp, .Address = "files", .Port = 22, .Protocol = "sftp"},
                  "SFTP on files:22"},
        WhereCase{"heartbeat",
                  {.Kind = OndrelKind::Heartbeat, .Address = "every 15 minutes"},
                  "due every 15 minutes, 10 minutes grace"},
        WhereCase{"heartbeat of one minute's grace",
                  {.Kind = OndrelKind::Heartbeat, .Address = "daily at 02:00", .GraceMinutes = 1},
                  "due daily at 02:00, 1 minute grace"},
        WhereCase{"host", {.Kind = OndrelKind::Host, .Address = "web1", .GraceMinutes = 5},
                  "web1, reports every minute, 5 minutes grace"},
        WhereCase{"blacklist", {.Kind = OndrelKind::Blacklist, .Address = "example.com"},
                  "example.com on the blacklists"},
        WhereCase{"blacklist through resolver",
                  {.Kind = OndrelKind::Blacklist, .Address = "192.0.2.1", .Resolver = "127.0.0.1"},
                  "192.0.2.1 on the blacklists through 127.0.0.1"},
        WhereCase{"snmp v2c", {.Kind = OndrelKind::Snmp, .Address = "switch1", .Port = 161},
                  "switch1:161 over SNMP v2c"},
        WhereCase{"snmp v3", {.Kind = OndrelKind::Snmp, .Address = "switch1", .Port = 1161, .SnmpV3 = true},
                  "switch1:1161 over SNMP v3"},
        WhereCase{"azure watched", {.Kind = OndrelKind::Azure, .Address = QueueId},
                  "Service Bus queue rg-web/shop-db/orders"},
        WhereCase{"azure unwatched",
                  {.Kind = OndrelKind::Azure,
                   .Address = "/subscriptions/1/resourceGroups/rg/providers/Microsoft.Sql/servers/s1"},
                  "resource rg/s1"},
        WhereCase{"azure not an id", {.Kind = OndrelKind::Azure, .Address = "vm1"}, "resource vm1"},
        WhereCase{"aws", {.Kind = OndrelKind::Aws, .Address = "arn:aws:ec2:eu-west-1:123456789012:instance/i-0abc12"},
                  "EC2 instance i-0abc12 in eu-west-1"},
        WhereCase{"aws bucket", {.Kind = OndrelKind::Aws, .Address = "arn:aws:s3:::my-bucket"}, "S3 bucket my-bucket"},
        WhereCase{"aws not an arn", {.Kind = OndrelKind::Aws, .Address = "my-queue"}, "my-queue"},
        WhereCase{"url", {.Kind = OndrelKind::Url, .Address = "https://example.com/health"},
                  "https://example.com/health"},
        WhereCase{"domain", {.Kind = OndrelKind::Domain, .Address = "example.com", .Port = 43}, "example.com"},
        WhereCase{"ping", {.Kind = OndrelKind::Ping, .Address = "10.0.0.1"}, "10.0.0.1"}));

TEST(OndrelWordsTest, EveryCountsHoursMinutesOrSecondsAndFallsBackToTheProject) {
    const struct {
        std::int32_t monitorSeconds;
        std::int32_t projectSeconds;
        const char* words;
    } cases[] = {
        {60, 300, "every minute"},     {300, 60, "every 5 minutes"},   {90, 60, "every 90 seconds"},
        {7200, 60, "every 2 hours"},   {0, 3600, "every hour"},        {-1, 120, "every 2 minutes"},
        {45, 60, "every 45 seconds"},  {1, 60, "every second"},        {3600000, 60, "every 1,000 hours"},
        {0, 86400, "every 24 hours"},  {61, 60, "every 61 seconds"},
    };
    for (const auto& c : cases) {
        const OndrelMonitor monitor{.IntervalSeconds = c.monitorSeconds};
        ondrel::OndrelSettings settings;
        settings.IntervalSeconds = c.projectSeconds;
        EXPECT_EQ(OndrelWords::Every(monitor, settings), c.words) << c.monitorSeconds << " " << c.projectSeconds;
    }
}

TEST(OndrelWordsTest, AgoIsJustNowUnderAMinuteElseTheAge) {
    const OndrelWords::Time now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 8h;
    const struct {
        std::chrono::milliseconds age;
        const char* words;
    } cases[] = {
        {0ms, "just now"},        {59900ms, "just now"},      {-5min, "just now"},
        {60s, "1 minute ago"},    {5min, "5 minutes ago"},    {89min, "89 minutes ago"},
        {3h, "3 hours ago"},      {47h, "47 hours ago"},      {48h, "2 days ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(OndrelWords::Ago(now - c.age, now), c.words) << c.age.count();
}

TEST(OndrelWordsTest, LocalIsTheLocalZonesShortDateAndTime) {
    const OndrelWords::Time time = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 8h + 5min + 30s;
    {
        const testing::FixedCulture culture(English, "Asia/Kolkata");
        EXPECT_EQ(OndrelWords::Local(time), "12/17/26 1:35 PM");
    }
    {
        const testing::FixedCulture culture(QLocale(QLocale::German, QLocale::Germany), "UTC");
        EXPECT_EQ(OndrelWords::Local(time), "17.12.26 08:05");
    }
}

TEST(OndrelWordsTest, PercentHasAtMostTwoDecimals) {
    const struct {
        std::optional<OndrelFigure> figure;
        const char* words;
    } cases[] = {
        {std::nullopt, "-"},
        {OndrelFigure{}, "-"},
        {OndrelFigure{.Checks = 3, .Up = 3}, "100%"},
        {OndrelFigure{.Checks = 200, .Up = 199, .Down = 1}, "99.5%"},
        {OndrelFigure{.Checks = 3, .Up = 2, .Down = 1}, "66.67%"},
        {OndrelFigure{.Checks = 10000, .Up = 9987, .Down = 13}, "99.87%"},
        {OndrelFigure{.Checks = 4, .Up = 0, .Down = 4}, "0%"},
        {OndrelFigure{.Checks = 10, .Up = 1, .Down = 9}, "10%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OndrelWords::Percent(c.figure), c.words) << (c.figure ? c.figure->Checks : -1);
    }
}

TEST(OndrelWordsTest, CountedGroupsDigitsAsTheLocaleDoes) {
    const testing::FixedCulture culture(English);
    const struct {
        std::optional<OndrelFigure> figure;
        const char* words;
    } cases[] = {
        {std::nullopt, "No checks"},
        {OndrelFigure{}, "No checks"},
        {OndrelFigure{.Checks = 1, .Up = 1, .Down = 0}, "1 check, 0 down"},
        {OndrelFigure{.Checks = 2, .Up = 1, .Down = 1}, "2 checks, 1 down"},
        {OndrelFigure{.Checks = 1234, .Up = 1229, .Down = 5}, "1,234 checks, 5 down"},
        {OndrelFigure{.Checks = 2000, .Up = 0, .Down = 2000}, "2,000 checks, 2,000 down"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OndrelWords::Counted(c.figure), c.words) << (c.figure ? c.figure->Checks : -1);
    }

    const testing::FixedCulture german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(OndrelWords::Counted(OndrelFigure{.Checks = 1234, .Up = 1229, .Down = 5}), "1.234 checks, 5 down");
}

}  // namespace
}  // namespace wrenhold::desktop
