#include "engine/store/HostReportJsonContext.h"

#include "core/json/JsonReadError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

// The entries of a list, for comparing what was read with what was written: the records compare
// their lists by identity.
template <typename T>
std::optional<std::vector<std::optional<T>>> Entries(const ReportList<T>& list) {
    if (!list) return std::nullopt;
    return list->Items();
}

void ExpectSameContent(const HostReport& a, const HostReport& b) {
    HostReport withoutLists = a;
    withoutLists.Disks = b.Disks;
    withoutLists.Services = b.Services;
    withoutLists.Processes = b.Processes;
    withoutLists.Events = b.Events;
    EXPECT_EQ(withoutLists, b);
    EXPECT_EQ(Entries(a.Disks), Entries(b.Disks));
    EXPECT_EQ(Entries(a.Services), Entries(b.Services));
    EXPECT_EQ(Entries(a.Processes), Entries(b.Processes));
    EXPECT_EQ(Entries(a.Events), Entries(b.Events));
}

HostReport FullReport() {
    return HostReport{
        .Host = "web-01",
        .Os = "Debian GNU/Linux 12 \"bookworm\"",
        .Agent = "wrenhold-agent 2.1",
        .OndrelSeconds = 86400.5,
        .CpuPercent = 12.75,
        .MemoryUsedMb = 3,
        .MemoryTotalMb = 400,
        .Disks = SharedList<std::optional<DiskReport>>{DiskReport{.Name = "/", .TotalMb = 100, .FreeMb = 25},
                                                       std::nullopt,
                                                       DiskReport{.Name = "/srv", .TotalMb = 1000, .FreeMb = 100}},
        .Services = SharedList<std::optional<ServiceReport>>{
            ServiceReport{.Name = "nginx", .State = "active", .Running = true},
            ServiceReport{.Name = "cron", .State = "dead"}},
        .Processes = SharedList<std::optional<ProcessReport>>{ProcessReport{.Name = "postgres", .Count = 7}},
        .Events = SharedList<std::optional<EventReport>>{
            EventReport{.AtUtc = *MarkedTime::Parse("2026-05-01T12:30:45.12Z"),
                        .Source = "kernel",
                        .Id = -4,
                        .Message = "Zürich: disk \\ full\n"}},
    };
}

constexpr std::string_view FullJson =
    R"({"host":"web-01","os":"Debian GNU/Linux 12 \"bookworm\"","agent":"wrenhold-agent 2.1",)"
    R"("ondrelSeconds":86400.5,"cpuPercent":12.75,"memoryUsedMb":3,"memoryTotalMb":400,)"
    R"("disks":[{"name":"/","totalMb":100,"freeMb":25,"freePercent":25},null,)"
    R"({"name":"/srv","totalMb":1000,"freeMb":100,"freePercent":10}],)"
    R"("services":[{"name":"nginx","state":"active","running":true},{"name":"cron","state":"dead","running":false}],)"
    R"("processes":[{"name":"postgres","count":7}],)"
    R"("events":[{"atUtc":"2026-05-01T12:30:45.12Z","source":"kernel","id":-4,"message":"Zürich: disk \\ full\n"}],)"
    R"("memoryPercent":0.8,"leastDiskFreePercent":10})";

TEST(HostReportJsonContextTest, AFullReportRoundTrips) {
    EXPECT_EQ(HostReportJsonContext::WriteHostReport(FullReport()), FullJson);
    const auto read = HostReportJsonContext::ReadHostReport(FullJson);
    ASSERT_TRUE(read);
    ExpectSameContent(*read, FullReport());
    EXPECT_EQ(read->Events->Items()[0]->AtUtc.Kind, MarkedTime::Mark::Utc);
    EXPECT_EQ(HostReportJsonContext::WriteHostReport(*read), FullJson);
}

TEST(HostReportJsonContextTest, AMinimalReportRoundTrips) {
    constexpr std::string_view minimal =
        R"({"ondrelSeconds":0,"cpuPercent":0,"memoryUsedMb":0,"memoryTotalMb":0,"memoryPercent":0})";
    EXPECT_EQ(HostReportJsonContext::WriteHostReport(HostReport{}), minimal);
    for (const std::string_view json : {std::string_view("{}"), minimal}) {
        const auto read = HostReportJsonContext::ReadHostReport(json);
        ASSERT_TRUE(read) << json;
        EXPECT_EQ(*read, HostReport{}) << json;
    }
}

TEST(HostReportJsonContextTest, TheJsonNullIsNoReport) {
    EXPECT_FALSE(HostReportJsonContext::ReadHostReport(" null "));
    EXPECT_FALSE(HostReportJsonContext::ReadAgentAnswer("null"));
}

TEST(HostReportJsonContextTest, AnEmptyDiskListHasNoLeastFreePercent) {
    const auto read = HostReportJsonContext::ReadHostReport(R"({"disks":[],"memoryUsedMb":1,"memoryTotalMb":4})");
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->Disks);
    EXPECT_TRUE(read->Disks->empty());
    EXPECT_FALSE(read->LeastDiskFreePercent());
    EXPECT_EQ(HostReportJsonContext::WriteHostReport(*read),
              R"({"ondrelSeconds":0,"cpuPercent":0,"memoryUsedMb":1,"memoryTotalMb":4,"disks":[],"memoryPercent":25})");
}

TEST(HostReportJsonContextTest, ComputedFiguresAreRecomputedNotRead) {
    const auto read = HostReportJsonContext::ReadHostReport(
        R"({"memoryUsedMb":512,"memoryTotalMb":1024,"memoryPercent":99,"leastDiskFreePercent":1,)"
        R"("disks":[{"totalMb":3,"freeMb":2,"freePercent":7}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->MemoryPercent(), 50.0);
    EXPECT_EQ(read->Disks->Items()[0]->FreePercent(), 66.7);
    EXPECT_EQ(read->LeastDiskFreePercent(), 66.7);
}

TEST(HostReportJsonContextTest, KeysMatchWithTheirCaseAndUnknownKeysAreSkipped) {
    const auto read = HostReportJsonContext::ReadHostReport(
        R"({"Host":"web-01","HOST":5,"extra":{"deep":[1,{"x":null}]},"os":"Linux","os":"BSD",)"
        R"("disks":[{"Name":"C:","totalMb":10,"size":"big"}],"services":[{"running":true,"extra":[]}]})");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Host);
    EXPECT_EQ(read->Os, "BSD");  // of a key written twice the later value counts
    EXPECT_EQ(read->Disks->Items()[0], (DiskReport{.TotalMb = 10}));
    EXPECT_EQ(read->Services->Items()[0], (ServiceReport{.Running = true}));
}

TEST(HostReportJsonContextTest, NullListsAndEntriesReadAsAbsent) {
    const auto read = HostReportJsonContext::ReadHostReport(
        R"({"host":null,"disks":null,"services":[null],"processes":[null,{"name":null,"count":2}],"events":null})");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Host);
    EXPECT_FALSE(read->Disks);
    EXPECT_FALSE(read->Events);
    EXPECT_EQ(Entries(read->Services), (std::vector<std::optional<ServiceReport>>{std::nullopt}));
    EXPECT_EQ(Entries(read->Processes),
              (std::vector<std::optional<ProcessReport>>{std::nullopt, ProcessReport{.Count = 2}}));
    EXPECT_FALSE(read->LeastDiskFreePercent());
    EXPECT_EQ(HostReportJsonContext::WriteHostReport(*read),
              R"({"ondrelSeconds":0,"cpuPercent":0,"memoryUsedMb":0,"memoryTotalMb":0,)"
              R"("services":[null],"processes":[null,{"count":2}],"memoryPercent":0})");
}

TEST(HostReportJsonContextTest, NumbersReadInEveryJsonForm) {
    const auto read = HostReportJsonContext::ReadHostReport(
        R"({"ondrelSeconds":18446744073709551615,"cpuPercent":-1.5e-3,"memoryUsedMb":-9223372036854775808,)"
        R"("memoryTotalMb":9223372036854775807,"processes":[{"count":-2147483648},{"count":2147483647}],)"
        R"("events":[{"id":2147483647}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->OndrelSeconds, 18446744073709551615.0);
    EXPECT_EQ(read->CpuPercent, -0.0015);
    EXPECT_EQ(read->MemoryUsedMb, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(read->MemoryTotalMb, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(read->Processes->Items()[0]->Count, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(read->Processes->Items()[1]->Count, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(read->Events->Items()[0]->AtUtc, MarkedTime{});  // a missing time is the earliest one
}

TEST(HostReportJsonContextTest, DoublesAreWrittenInTheShortestFormThatReadsBack) {
    const HostReport report{.OndrelSeconds = 0.1 + 0.2, .CpuPercent = 1e21};
    const std::string json = HostReportJsonContext::WriteHostReport(report);
    EXPECT_EQ(json, R"({"ondrelSeconds":0.30000000000000004,"cpuPercent":1e+21,"memoryUsedMb":0,"memoryTotalMb":0,)"
                    R"("memoryPercent":0})");
    EXPECT_EQ(*HostReportJsonContext::ReadHostReport(json), report);
}

TEST(HostReportJsonContextTest, ANumberThatIsNotFiniteCannotBeWritten) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW((void)HostReportJsonContext::WriteHostReport(HostReport{.CpuPercent = bad}),
                     std::invalid_argument);
        EXPECT_THROW((void)HostReportJsonContext::WriteHostReport(HostReport{.OndrelSeconds = bad}),
                     std::invalid_argument);
    }
}

struct Refused {
    std::string json;
    std::string path;
    std::string reason;  // the start of the message
};

void ExpectRefused(const Refused& c) {
    try {
        (void)HostReportJsonContext::ReadHostReport(c.json);
        ADD_FAILURE() << "accepted: " << c.json.substr(0, 200);
    } catch (const core::JsonReadError& error) {
        EXPECT_EQ(error.Path(), c.path) << c.json.substr(0, 200);
        EXPECT_TRUE(std::string_view(error.what()).starts_with(c.reason)) << error.what();
    }
}

std::string Nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(HostReportJsonContextTest, RefusesMalformedAndHostileReports) {
    const std::string notJson = "The JSON could not be read";
    const std::string notNumber = "The value must be a JSON number.";
    const std::string notText = "The value must be a JSON string or null.";
    const std::string notList = "The value must be a JSON array or null.";
    const std::string notObject = "The value must be a JSON object.";
    const std::string notFlag = "The value must be true or false.";
    const std::string notTime = "The value must be an ISO 8601 date and time";
    const std::string int64Range = "The value must be a whole number from -9223372036854775808 to 9223372036854775807.";
    const std::string int32Range = "The value must be a whole number from -2147483648 to 2147483647.";
    const std::string deepPath = [] {
        std::string path = "$.extra";
        for (int level = 1; level < 64; ++level) path += "[0]";
        return path;
    }();
    const Refused cases[] = {
        // not a report
        {"", "$", notJson},
        {"{\"host\":\"a\"", "$.host", notJson},
        {"{} {}", "$", notJson},
        {"{\"host\":\"a\" /* note */}", "$.host", notJson},
        {"{\"host\":\"a\",}", "$.host", notJson},
        {"{\"host\":\"\xff\"}", "$.host", "The text is not UTF-8."},
        {"[]", "$", notObject},
        {"\"report\"", "$", notObject},
        {"42", "$", notObject},
        // values of the wrong kind
        {R"({"cpuPercent":"5"})", "$.cpuPercent", notNumber},
        {R"({"cpuPercent":null})", "$.cpuPercent", notNumber},
        {R"({"cpuPercent":true})", "$.cpuPercent", notNumber},
        {R"({"memoryUsedMb":null})", "$.memoryUsedMb", notNumber},
        {R"({"memoryUsedMb":"1"})", "$.memoryUsedMb", notNumber},
        {R"({"host":5})", "$.host", notText},
        {R"({"os":["Linux"]})", "$.os", notText},
        {R"({"disks":{}})", "$.disks", notList},
        {R"({"disks":"[]"})", "$.disks", notList},
        {R"({"disks":[5]})", "$.disks[0]", notObject},
        {R"({"disks":[{"name":"C:"},[]]})", "$.disks[1]", notObject},
        {R"({"disks":[{"name":{}}]})", "$.disks[0].name", notText},
        {R"({"services":[{"running":1}]})", "$.services[0].running", notFlag},
        {R"({"services":[{"running":null}]})", "$.services[0].running", notFlag},
        {R"({"services":[{"running":"true"}]})", "$.services[0].running", notFlag},
        {R"({"events":[{"atUtc":null}]})", "$.events[0].atUtc", notTime},
        {R"({"events":[{"atUtc":1714566645}]})", "$.events[0].atUtc", notTime},
        {R"({"events":[{"atUtc":"yesterday"}]})", "$.events[0].atUtc", notTime},
        {R"({"events":[{"atUtc":"2026-02-30T00:00:00Z"}]})", "$.events[0].atUtc", notTime},
        {R"({"events":[{"atUtc":"9999-12-31T23:59:59-01:00"}]})", "$.events[0].atUtc", notTime},
        // numbers out of range
        {R"({"cpuPercent":1e400})", "$.cpuPercent", "The number is too large."},
        {R"({"ondrelSeconds":-1e309})", "$.ondrelSeconds", "The number is too large."},
        {"{\"cpuPercent\":" + std::string(5000, '9') + "}", "$.cpuPercent", "The number is too large."},
        {R"({"memoryUsedMb":9223372036854775808})", "$.memoryUsedMb", int64Range},
        {R"({"memoryTotalMb":-9223372036854775809})", "$.memoryTotalMb", int64Range},
        {"{\"memoryTotalMb\":" + std::string(5000, '9') + "}", "$.memoryTotalMb", int64Range},
        {R"({"memoryUsedMb":1.5})", "$.memoryUsedMb", int64Range},
        {R"({"memoryUsedMb":1.0})", "$.memoryUsedMb", int64Range},
        {R"({"memoryUsedMb":1e3})", "$.memoryUsedMb", int64Range},
        {R"({"disks":[{"freeMb":18446744073709551615}]})", "$.disks[0].freeMb", int64Range},
        {R"({"processes":[{"count":2147483648}]})", "$.processes[0].count", int32Range},
        {R"({"events":[{"id":-2147483649}]})", "$.events[0].id", int32Range},
        // too deep, even where nothing is read
        {"{\"extra\":" + Nested(64) + "}", deepPath, notJson},
        {"{\"events\":[{\"message\":" + Nested(62) + "}]}", "$.events[0].message" + deepPath.substr(7, 61 * 3),
         notJson},
    };
    for (const auto& c : cases) ExpectRefused(c);
}

TEST(HostReportJsonContextTest, ReadsSixtyFourLevels) {
    EXPECT_TRUE(HostReportJsonContext::ReadHostReport("{\"extra\":" + Nested(63) + "}"));
}

TEST(HostReportJsonContextTest, ReadsLargeReportsInProportion) {
    std::string json = R"({"host":")" + std::string(4'000'000, 'h') + R"(","disks":[)";
    constexpr int drives = 200'000;
    json += R"({"totalMb":100,"freeMb":5})";
    for (int i = 1; i < drives; ++i) json += R"(,{"totalMb":100,"freeMb":50})";
    json += "]}";
    const auto read = HostReportJsonContext::ReadHostReport(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Host->size(), 4'000'000U);
    EXPECT_EQ(read->Disks->size(), static_cast<std::size_t>(drives));
    EXPECT_EQ(read->LeastDiskFreePercent(), 5.0);
}

TEST(HostReportJsonContextTest, AgentAnswersRoundTrip) {
    const AgentAnswer answer{.Services = SharedList<std::optional<std::string>>{"nginx", std::nullopt, "crön"},
                             .Processes = SharedList<std::optional<std::string>>{},
                             .Version = "2.1"};
    constexpr std::string_view json = R"({"services":["nginx",null,"crön"],"processes":[],"version":"2.1"})";
    EXPECT_EQ(HostReportJsonContext::WriteAgentAnswer(answer), json);
    const auto read = HostReportJsonContext::ReadAgentAnswer(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(Entries(read->Services), Entries(answer.Services));
    EXPECT_EQ(Entries(read->Processes), Entries(answer.Processes));
    EXPECT_EQ(read->Version, "2.1");

    EXPECT_EQ(HostReportJsonContext::WriteAgentAnswer(AgentAnswer{}), "{}");
    EXPECT_EQ(*HostReportJsonContext::ReadAgentAnswer("{}"), AgentAnswer{});
    EXPECT_THROW((void)HostReportJsonContext::ReadAgentAnswer(R"({"services":[1]})"), core::JsonReadError);
    EXPECT_THROW((void)HostReportJsonContext::ReadAgentAnswer(R"({"version":2})"), core::JsonReadError);
    EXPECT_THROW((void)HostReportJsonContext::ReadAgentAnswer(R"({"processes":"x"})"), core::JsonReadError);
}

}  // namespace
}  // namespace wrenhold::ondrel
