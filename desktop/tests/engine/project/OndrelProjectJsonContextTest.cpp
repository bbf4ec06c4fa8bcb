#include "engine/project/OndrelProjectJsonContext.h"

#include "core/json/JsonReadError.h"

#include <gtest/gtest.h>
#include <ostream>

namespace wrenhold::ondrel {
namespace {

using core::JsonReadError;

// A project text in exactly the form the writer lays out, touching every kind of record.
const std::string Canonical =
    "{\r\n"
    "  \"name\": \"Caf\xC3\xA9 <shop> & 'co'\",\r\n"
    "  \"store\": {\r\n"
    "    \"server\": \"sql.example.test\",\r\n"
    "    \"database\": \"WrenholdMonitor\",\r\n"
    "    \"signIn\": \"sql\",\r\n"
    "    \"user\": \"monitor\",\r\n"
    "    \"trustServerCertificate\": true\r\n"
    "  },\r\n"
    "  \"intervalSeconds\": 120,\r\n"
    "  \"location\": \"Basement \\\"A\\\"\",\r\n"
    "  \"listener\": {\r\n"
    "    \"port\": 0,\r\n"
    "    \"address\": \"http://collector.example.test:8450\"\r\n"
    "  },\r\n"
    "  \"monitors\": [\r\n"
    "    {\r\n"
    "      \"name\": \"Web\",\r\n"
    "      \"kind\": \"url\",\r\n"
    "      \"url\": \"https://shop.example.test/\",\r\n"
    "      \"status\": 200,\r\n"
    "      \"keywordAbsent\": false\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"name\": \"Nightly job\",\r\n"
    "      \"kind\": \"heartbeat\",\r\n"
    "      \"schedule\": {\r\n"
    "        \"cron\": null,\r\n"
    "        \"every\": \"day\",\r\n"
    "        \"at\": \"02:00\",\r\n"
    "        \"days\": null,\r\n"
    "        \"between\": null,\r\n"
    "        \"day\": null\r\n"
    "      },\r\n"
    "      \"services\": [],\r\n"
    "      \"lists\": [\r\n"
    "        \"spamhaus\",\r\n"
    "        null\r\n"
    "      ]\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"name\": \"Switch\",\r\n"
    "      \"kind\": \"snmp\",\r\n"
    "      \"values\": [\r\n"
    "        {\r\n"
    "          \"name\": \"temperature\",\r\n"
    "          \"oid\": \"1.3.6.1.4.1.9.9.13.1.3.1.3.1\",\r\n"
    "          \"warning\": 55.5,\r\n"
    "          \"critical\": 70,\r\n"
    "          \"below\": true\r\n"
    "        }\r\n"
    "      ],\r\n"
    "      \"depthWarning\": 1e+20\r\n"
    "    }\r\n"
    "  ],\r\n"
    "  \"maintenance\": [\r\n"
    "    {\r\n"
    "      \"name\": \"Patch night\",\r\n"
    "      \"schedule\": \"0 2 * * 0\",\r\n"
    "      \"minutes\": 60,\r\n"
    "      \"timeZone\": \"Europe/London\",\r\n"
    "      \"groups\": [\r\n"
    "        \"web\"\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ],\r\n"
    "  \"statusPage\": {\r\n"
    "    \"title\": \"Shop status\",\r\n"
    "    \"serve\": true\r\n"
    "  },\r\n"
    "  \"alerts\": {\r\n"
    "    \"repeatMinutes\": 30,\r\n"
    "    \"rules\": {\r\n"
    "      \"certificateExpiring\": \"critical\",\r\n"
    "      \"HostDown\": null\r\n"
    "    },\r\n"
    "    \"channels\": [\r\n"
    "      {\r\n"
    "        \"name\": \"Ops mail\",\r\n"
    "        \"type\": \"email\",\r\n"
    "        \"port\": 587,\r\n"
    "        \"to\": [\r\n"
    "          \"ops@example.test\"\r\n"
    "        ]\r\n"
    "      }\r\n"
    "    ]\r\n"
    "  }\r\n"
    "}";

OndrelProjectFile Read(const std::string& text) {
    auto file = OndrelProjectJsonContext::ReadProjectFile(text);
    if (!file) throw std::runtime_error("no record");
    return *file;
}

TEST(OndrelProjectJsonContextTest, WritesWhatItReadsByteForByte) {
    EXPECT_EQ(OndrelProjectJsonContext::WriteProjectFile(Read(Canonical)), Canonical);
}

TEST(OndrelProjectJsonContextTest, ReadsEveryRecordKind) {
    const OndrelProjectFile file = Read(Canonical);
    ASSERT_TRUE(file.Store);
    EXPECT_EQ(file.Store->TrustServerCertificate, true);
    EXPECT_EQ(file.Location, "Basement \"A\"");
    ASSERT_EQ(file.Monitors->size(), 3U);
    const OndrelProjectMonitor& snmp = *(*file.Monitors)[2];
    EXPECT_EQ((*snmp.Values)[0]->Warning, 55.5);
    EXPECT_EQ((*snmp.Values)[0]->Critical, 70.0);
    const auto schedule = OndrelProjectJsonContext::ReadScheduleFile(*(*file.Monitors)[1]->Schedule);
    EXPECT_EQ(schedule.Every, "day");
    EXPECT_EQ(schedule.At, "02:00");
    EXPECT_FALSE(schedule.Cron);
    EXPECT_EQ((*file.Monitors)[1]->Lists->at(1), std::nullopt);
    EXPECT_EQ((*file.Maintenance)[0]->Schedule->AsString(), "0 2 * * 0");
    const core::TextMap& rules = *file.Alerts->Rules;
    ASSERT_EQ(rules.size(), 2U);
    EXPECT_EQ(rules[1].first, "HostDown");  // map names keep their case
    EXPECT_EQ(rules[1].second, std::nullopt);
}

TEST(OndrelProjectJsonContextTest, ReadsLeniently) {
    const std::string text =
        "// a project\n"
        "{\n"
        "  \"INTERVALSECONDS\": 30, /* block */\n"
        "  \"unknown\": {\"deep\": [1, {\"x\": null}]},\n"
        "  \"Name\": \"first\", \"name\": \"second\",\n"
        "  \"monitors\": [null, {\"port\": 1, \"PORT\": 2, \"port\": 3, \"depthWarning\": 1e2,},],\n"
        "}\n";
    const OndrelProjectFile file = Read(text);
    EXPECT_EQ(file.IntervalSeconds, 30);
    EXPECT_EQ(file.Name, "second");
    ASSERT_EQ(file.Monitors->size(), 2U);
    EXPECT_FALSE((*file.Monitors)[0]);
    EXPECT_EQ((*file.Monitors)[1]->Port, 3);  // the later of the keys that differ only in case
    EXPECT_EQ((*file.Monitors)[1]->DepthWarning, 100.0);
}

TEST(OndrelProjectJsonContextTest, OfKeysThatDifferOnlyInCaseTheLaterCountsAtEveryLevel) {
    const std::string text = R"({
        "monitors": [
            {"name": "a", "NAME": "b"},
            {"Name": "c", "name": "d", "NAME": "e", "name": "f"},
            {"values": [{"oid": "1"}], "VALUES": [{"Oid": "2", "oid": "3", "OID": "4"}]}
        ],
        "listener": {"port": 1, "PORT": 2},
        "listener": {"Port": 3, "port": 4}
    })";
    const OndrelProjectFile file = Read(text);
    const auto& monitors = *file.Monitors;
    ASSERT_EQ(monitors.size(), 3U);
    EXPECT_EQ(monitors[0]->Name, "b");
    EXPECT_EQ(monitors[1]->Name, "f");
    ASSERT_EQ(monitors[2]->Values->size(), 1U);
    EXPECT_EQ((*monitors[2]->Values)[0]->Oid, "4");
    EXPECT_EQ(file.Listener->Port, 4);
}

TEST(OndrelProjectJsonContextTest, WritesBackARawValueAsDeepAsReadingAllows) {
    const std::string deep = std::string(60, '[') + std::string(60, ']');
    const OndrelProjectFile file = Read(R"({"monitors": [{"schedule": )" + deep + "}]}");
    EXPECT_NE(OndrelProjectJsonContext::WriteProjectFile(file).find("\"schedule\": ["), std::string::npos);
}

TEST(OndrelProjectJsonContextTest, NullRootIsNoRecordAndNullMembersAreAbsent) {
    EXPECT_FALSE(OndrelProjectJsonContext::ReadProjectFile(" /* nothing */ null "));
    const OndrelProjectFile file = Read(R"({"monitors": null, "store": null, "name": null})");
    EXPECT_FALSE(file.Monitors);
    EXPECT_FALSE(file.Store);
    EXPECT_FALSE(file.Name);
}

TEST(OndrelProjectJsonContextTest, KeepsAnyRawScheduleForItsOwner) {
    const OndrelProjectFile file = Read(R"({"monitors": [{"schedule": 5}, {"schedule": null}, {"schedule": [1]}]})");
    EXPECT_EQ((*file.Monitors)[0]->Schedule->Json(), "5");
    EXPECT_FALSE((*file.Monitors)[1]->Schedule);
    EXPECT_EQ((*file.Monitors)[2]->Schedule->Json(), "[1]");
}

struct BadCase {
    const char* name;
    std::string text;
    std::string path;
    int line;
    int position;
};

// Test names show the case's name.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class OndrelProjectJsonErrorTest : public testing::TestWithParam<BadCase> {};

TEST_P(OndrelProjectJsonErrorTest, NamesPathLineAndPosition) {
    const BadCase& c = GetParam();
    try {
        (void)OndrelProjectJsonContext::ReadProjectFile(c.text);
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        EXPECT_EQ(error.Path(), c.path);
        EXPECT_EQ(error.Line(), c.line);
        EXPECT_EQ(error.BytePositionInLine(), c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OndrelProjectJsonErrorTest,
    testing::Values(
        BadCase{"PortAsDigits", "{\"monitors\": [\n  {\"port\": \"25\"}]}", "$.monitors[0].port", 1, 11},
        BadCase{"PortWithFraction", "{\"monitors\": [{\"port\": 25.0}]}", "$.monitors[0].port", 0, 23},
        BadCase{"PortWithExponent", "{\"monitors\": [{\"port\": 1e2}]}", "$.monitors[0].port", 0, 23},
        BadCase{"PortBeyondInt32", "{\"monitors\": [{\"port\": 2147483648}]}", "$.monitors[0].port", 0, 23},
        BadCase{"FlagAsText", "{\"monitors\": [{\"keywordAbsent\": \"true\"}]}", "$.monitors[0].keywordAbsent", 0, 32},
        BadCase{"TextAsNumber", "{\"name\": 5}", "$.name", 0, 9},
        BadCase{"ListAsText", "{\"monitors\": [{\"services\": \"w3svc\"}]}", "$.monitors[0].services", 0, 27},
        BadCase{"ListElementAsNumber", "{\"monitors\": [{\"lists\": [\"a\", 7]}]}", "$.monitors[0].lists[1]", 0, 30},
        BadCase{"RecordAsArray", "{\"store\": []}", "$.store", 0, 10},
        BadCase{"MapValueAsFlag", "{\"alerts\": {\"rules\": {\"hostDown\": true}}}", "$.alerts.rules.hostDown", 0, 34},
        BadCase{"NumberTooLarge", "{\"monitors\": [{\"depthWarning\": 1e400}]}", "$.monitors[0].depthWarning", 0, 31},
        BadCase{"ScheduleMemberOfWrongType", "{\"monitors\": [{\"schedule\": {\"Every\": 5}}]}",
                "$.monitors[0].schedule.Every", 0, 37},
        BadCase{"LastOfDuplicateKeysIsChecked", "{\"name\": \"ok\", \"NAME\": 1}", "$.NAME", 0, 23},
        BadCase{"RootIsArray", "[]", "$", 0, 0},
        BadCase{"MissingComma", "{\n  \"name\": \"a\"\n  \"monitors\": []\n}", "$.name", 2, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(OndrelProjectJsonContextTest, WritesAnEmptyMonitorListAndOnlyMembersThatHoldSomething) {
    OndrelProjectFile file;
    file.Name = "Empty";
    file.Listener = OndrelProjectListener{};
    EXPECT_EQ(OndrelProjectJsonContext::WriteProjectFile(file),
              "{\r\n  \"name\": \"Empty\",\r\n  \"listener\": {},\r\n  \"monitors\": []\r\n}");
}

TEST(OndrelProjectJsonContextTest, SavingForgetsCommentsCaseAndOrder) {
    const std::string text = "{ /* c */ \"MONITORS\": [], \"Name\": \"x\", \"extra\": 1 }";
    EXPECT_EQ(OndrelProjectJsonContext::WriteProjectFile(Read(text)), "{\r\n  \"name\": \"x\",\r\n  \"monitors\": []\r\n}");
}

TEST(OndrelProjectJsonContextTest, ScheduleObjectsKeepAllSixMembers) {
    monitor::scheduling::ScheduleFile schedule;
    schedule.Every = "15 minutes";
    schedule.At = "00:30";
    const core::RawJson raw = OndrelProjectJsonContext::ToRaw(schedule);
    EXPECT_EQ(raw.Json(), R"({"cron":null,"every":"15 minutes","at":"00:30","days":null,"between":null,"day":null})");
    const auto back = OndrelProjectJsonContext::ReadScheduleFile(raw);
    EXPECT_EQ(back.Every, "15 minutes");
    EXPECT_EQ(back.At, "00:30");
    EXPECT_FALSE(back.Days);
    EXPECT_EQ(OndrelProjectJsonContext::String("0 2 * * *").Json(), "\"0 2 * * *\"");
    EXPECT_EQ(OndrelProjectJsonContext::String("0 2 * * *").AsString(), "0 2 * * *");
}

}  // namespace
}  // namespace wrenhold::ondrel
