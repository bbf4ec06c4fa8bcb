#include "engine/project/OndrelProject.h"

#include "core/text/Text.h"
#include "engine/project/ListenerCertificate.h"
#include "engine/project/OndrelException.h"
#include "monitor/MonitorProjectException.h"
#include "support/ListenerCertificatePem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {
namespace {

const std::string ProjectPath = "/srv/projects/shop.ondrel.json";

const std::string Web = R"({"name": "Web", "kind": "url", "url": "https://shop.example.test/"})";
const std::string Job = R"({"name": "Job", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "job-token-1"})";
const std::string Agent =
    R"({"name": "Box", "kind": "host", "tokenHash": "sha256:0000000000000000000000000000000000000000000000000000000000000000"})";

std::string Project(const std::string& monitors, const std::string& more = "") {
    return "{" + more + (more.empty() ? "" : ", ") + "\"monitors\": [" + monitors + "]}";
}

struct ProblemCase {
    const char* name;
    std::string text;
    std::string problem;
    int line;
    int column;
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.name; }

class OndrelProjectProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(OndrelProjectProblemTest, RefusesWithTheProblemAndItsPlace) {
    const ProblemCase& c = GetParam();
    try {
        (void)OndrelProject::Parse(c.text, ProjectPath);
        FAIL() << "loaded";
    } catch (const monitor::MonitorProjectException& error) {
        EXPECT_EQ(error.Problem(), c.problem);
        EXPECT_EQ(std::string(error.what()), "shop.ondrel.json: " + c.problem);
        EXPECT_EQ(error.Line(), c.line);
        EXPECT_EQ(error.Column(), c.column);
    }
}

const std::string Token9 = R"({"name": "A", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "same-token"},
    {"name": "B", "kind": "heartbeat", "schedule": "0 3 * * *", "token": "same-token"},
    {"name": "C", "kind": "heartbeat", "schedule": "0 4 * * *", "token": "same-token"})";

// Tokens by turns: the groups are taken in order of first appearance, so A's comes first.
const std::string TokensCrossed = R"({"name": "A", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "first-token"},
    {"name": "B", "kind": "heartbeat", "schedule": "0 3 * * *", "token": "second-token"},
    {"name": "C", "kind": "heartbeat", "schedule": "0 4 * * *", "token": "second-token"},
    {"name": "D", "kind": "heartbeat", "schedule": "0 5 * * *", "token": "first-token"})";

INSTANTIATE_TEST_SUITE_P(
    Cases, OndrelProjectProblemTest,
    ::testing::Values(
        ProblemCase{"Empty", " \r\n\t ", "the file is empty. A project file is JSON that starts with {.", 1, 1},
        ProblemCase{"NotJson", "monitors: all of them, and a line that is longer than forty characters\n{}",
                    "a project file is JSON that starts with {, but this one starts with \"monitors: all of them, and a "
                    "line that i\".",
                    1, 1},
        ProblemCase{"RootArray", "[]", "a project file is JSON that starts with {, but this one starts with \"[]\".", 1, 1},
        ProblemCase{"MissingComma", "{\n  \"name\": \"x\",\n  \"atATime\": 2\n  \"monitors\": []\n}",
                    "not valid project JSON at $.atATime.", 4, 3},
        ProblemCase{"WrongType", "{\"monitors\": [{\"name\": \"Web\", \"port\": \"80\"}]}",
                    "not valid project JSON at $.monitors[0].port.", 1, 39},
        ProblemCase{"Null", "null", "give the \"monitors\" to watch, each with its \"name\" and \"kind\".", 0, 0},
        ProblemCase{"NoMonitors", "{}", "give the \"monitors\" to watch, each with its \"name\" and \"kind\".", 0, 0},
        ProblemCase{"OnlyNull", "{\"monitors\": [null]}",
                    "give the \"monitors\" to watch, each with its \"name\" and \"kind\".", 0, 0},
        // A monitor's own fault counts only once the whole text has been read: a value of the
        // wrong type anywhere, even after the monitors, is reported instead.
        ProblemCase{"WrongTypeAfterAFaultyMonitor",
                    "{\"monitors\": [{\"name\": \"Web\", \"kind\": \"url\"},\n"
                    "  {\"name\": \"Db\", \"kind\": \"port\", \"port\": \"80\"}]}",
                    "not valid project JSON at $.monitors[1].port.", 2, 42},
        ProblemCase{"WrongTypeInALaterSection",
                    "{\"monitors\": [{\"name\": \"Web\", \"kind\": \"url\"}],\n \"maintenance\": 5}",
                    "not valid project JSON at $.maintenance.", 2, 17},
        ProblemCase{"TheFirstFaultyMonitorCounts",
                    Project(R"({"name": "A", "kind": "ping", "host": "a", "count": 11}, {"name": "a", "kind": "ping"})"),
                    "count for A must be from 1 to 10.", 0, 0},
        ProblemCase{"SameName", Project(Web + R"(, {"name": " web ", "kind": "ping", "host": "a"})"),
                    "two monitors are named web. Give each its own \"name\".", 0, 0},
        ProblemCase{"Interval9", Project(Web, R"("intervalSeconds": 9)"),
                    "intervalSeconds must be from 10 to 86400, a day.", 0, 0},
        ProblemCase{"Interval86401", Project(Web, R"("intervalSeconds": 86401)"),
                    "intervalSeconds must be from 10 to 86400, a day.", 0, 0},
        ProblemCase{"Retention0", Project(Web, R"("retentionDays": 0)"), "retentionDays must be from 1 to 3650.", 0, 0},
        ProblemCase{"Retention3651", Project(Web, R"("retentionDays": 3651)"), "retentionDays must be from 1 to 3650.", 0, 0},
        ProblemCase{"AtATime0", Project(Web, R"("atATime": 0)"), "atATime must be from 1 to 64.", 0, 0},
        ProblemCase{"AtATime65", Project(Web, R"("atATime": 65)"), "atATime must be from 1 to 64.", 0, 0},
        ProblemCase{"SharedToken", Project(Token9),
                    "A and B and C have the same token. Give each heartbeat and host its own.", 0, 0},
        ProblemCase{"SharedTokensFirstGroupFirst", Project(TokensCrossed),
                    "A and D have the same token. Give each heartbeat and host its own.", 0, 0},
        ProblemCase{"PortTooHigh", Project(Web, R"("listener": {"port": 70000})"),
                    "listener port must be from 1 to 65535, or 0 for none.", 0, 0},
        ProblemCase{"PortNegative", Project(Web, R"("listener": {"port": -1})"),
                    "listener port must be from 1 to 65535, or 0 for none.", 0, 0},
        ProblemCase{"AddressWithPath", Project(Web, R"("listener": {"address": "http://collector:8450/x"})"),
                    "listener address is how callers reach the collector, such as http://monitor.example.com:8450, "
                    "with no path.",
                    0, 0},
        ProblemCase{"AddressFtp", Project(Web, R"("listener": {"address": "ftp://collector"})"),
                    "listener address is how callers reach the collector, such as http://monitor.example.com:8450, "
                    "with no path.",
                    0, 0},
        ProblemCase{"AddressRelative", Project(Web, R"("listener": {"address": "collector:8450"})"),
                    "listener address is how callers reach the collector, such as http://monitor.example.com:8450, "
                    "with no path.",
                    0, 0},
        ProblemCase{"HeartbeatWithoutPort", Project(Job, R"("listener": {"port": 0})"),
                    "the project has heartbeats or hosts, so the listener port can not be 0.", 0, 0},
        ProblemCase{"CertificateWithoutKey", Project(Web, R"("listener": {"port": 8443, "certificate": "c.pem"})"),
                    "listener needs both \"certificate\" and \"key\", PEM files beside the project, for HTTPS. Make "
                    "them with: wrenhold ondrel listener certificate --host <name>",
                    0, 0},
        ProblemCase{"CertificateRooted",
                    Project(Web, R"("listener": {"port": 8443, "certificate": "/etc/c.pem", "key": "k.pem"})"),
                    "listener certificate and key are files beside or under the project, by their names, so a "
                    "service can copy them in.",
                    0, 0},
        ProblemCase{"KeyAbove", Project(Web, R"("listener": {"port": 8443, "certificate": "c.pem", "key": "../k.pem"})"),
                    "listener certificate and key are files beside or under the project, by their names, so a "
                    "service can copy them in.",
                    0, 0},
        ProblemCase{"HttpWithCertificate",
                    Project(Web, R"("listener": {"port": 8443, "address": "HTTP://collector:8443", "certificate": "c.pem", "key": "k.pem"})"),
                    "listener address starts with http://, but the listener has a certificate, so it serves https://.",
                    0, 0},
        ProblemCase{"ServedWithoutPort",
                    Project(Web, R"("store": {"server": "db", "database": "m"}, "listener": {"port": 0}, "statusPage": {"serve": true})"),
                    "statusPage is served by the listener, so the listener port can not be 0.", 0, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A project of ping monitors with these names, in this order.
std::string PingProject(const std::vector<std::string>& names) {
    std::string monitors;
    for (const std::string& name : names) {
        if (!monitors.empty()) monitors += ",\n";
        monitors += R"({"name": ")" + name + R"(", "kind": "ping", "host": "10.0.0.1"})";
    }
    return Project(monitors);
}

TEST(OndrelProjectTest, NamesTheFirstMonitorInFileOrderWhoseNameIsTaken) {
    std::vector<std::string> farApart;
    for (int i = 0; i < 5000; ++i) farApart.push_back("Monitor " + std::to_string(i));
    farApart.emplace_back("monitor 4999");
    farApart.emplace_back("MONITOR 0");
    farApart.emplace_back("monitor 4999");
    const struct {
        const char* name;
        std::vector<std::string> names;
        std::optional<std::string> taken;  // nothing when the names all differ
    } cases[] = {
        {"ASCII case", {"Web", "Db", "web", "DB"}, "web"},
        {"the later pair closes first", {"A", "B", "b", "a"}, "b"},
        {"non-ASCII case", {"\xC3\x84rger", "Stra\xC3\x9F" "e", "\xC3\xA4RGER"}, "\xC3\xA4RGER"},
        {"Greek sigma", {"\xCE\xA3", "x", "\xCF\x83"}, "\xCF\x83"},
        {"spaces around", {"Web", "  WEB  "}, "WEB"},
        {"far apart", farApart, "monitor 4999"},
        {"letters that only look alike", {"ecole", "\xC3\xA9" "cole", "Stra\xC3\x9F" "e", "STRASSE"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = PingProject(c.names);
        if (!c.taken) {
            EXPECT_EQ(OndrelProject::Parse(text, ProjectPath).Monitors.size(), c.names.size());
            continue;
        }
        try {
            (void)OndrelProject::Parse(text, ProjectPath);
            ADD_FAILURE() << "loaded";
        } catch (const monitor::MonitorProjectException& error) {
            EXPECT_EQ(error.Problem(), "two monitors are named " + *c.taken + ". Give each its own \"name\".");
            EXPECT_EQ(error.Line(), 0);
        }
    }
}

TEST(OndrelProjectTest, ShowsAnOverlongOrMalformedJsonPathShortAndReadable) {
    const struct {
        const char* name;
        std::string text;
        std::string where;
    } cases[] = {
        {"long member name", "{\"" + std::string(1'000'000, 'm') + "\": ?}", "$." + std::string(254, 'm') + "\u2026"},
        {"lone surrogate", R"({"monitors": [], "\udfff": 1})", "$['\xEF\xBF\xBD']"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)OndrelProject::Parse(c.text, ProjectPath);
            ADD_FAILURE() << "loaded";
        } catch (const monitor::MonitorProjectException& error) {
            EXPECT_EQ(error.Problem(), "not valid project JSON at " + c.where + ".");
            EXPECT_FALSE(text::FirstInvalidUtf8(error.what()));
        }
    }
}

// Monitor i of a large project: four kinds by turns, each with a value of its own.
std::string LargeProjectMonitor(int i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
        case 0: return R"({"name": "Site )" + n + R"(", "kind": "url", "url": "https://s)" + n + R"(.example.test/", "keyword": "k)" + n + R"("})";
        case 1: return R"({"name": "Ping )" + n + R"(", "kind": "ping", "host": "h)" + n + R"(.example.test", "count": )" + std::to_string(i % 10 + 1) + "}";
        case 2: return R"({"name": "Job )" + n + R"(", "kind": "heartbeat", "schedule": "0 2 * * *", "token": "job-token-)" + n + R"("})";
        default: return R"({"name": "Switch )" + n + R"(", "kind": "snmp", "host": "sw)" + n + R"(.example.test", "interfaces": ["eth)" + n + R"("]})";
    }
}

// Whether the monitor holds what LargeProjectMonitor(i) wrote.
::testing::AssertionResult IsLargeProjectMonitor(const OndrelMonitor& monitor, int i) {
    const std::string n = std::to_string(i);
    const char* prefixes[] = {"Site ", "Ping ", "Job ", "Switch "};
    bool same = monitor.Name == prefixes[i % 4] + n;
    switch (i % 4) {
        case 0: same = same && monitor.Kind == OndrelKind::Url && monitor.Keyword == "k" + n; break;
        case 1: same = same && monitor.Kind == OndrelKind::Ping && monitor.Count == i % 10 + 1; break;
        case 2: same = same && monitor.Kind == OndrelKind::Heartbeat && monitor.Token == "job-token-" + n; break;
        default:
            same = same && monitor.Kind == OndrelKind::Snmp && monitor.Interfaces.size() == 1 &&
                   monitor.Interfaces[0] == "eth" + n;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "monitor " << i << " is " << monitor.Name;
}

TEST(OndrelProjectTest, ALargeProjectKeepsEveryMonitorInItsPlaceThroughASaveAndALoad) {
    // Enough monitors that their storage is far beyond what the allocator keeps on its heap.
    constexpr int Count = 20000;
    std::string monitors;
    for (int i = 0; i < Count; ++i) monitors += (i == 0 ? "" : ",\n") + LargeProjectMonitor(i);
    const OndrelProject loaded = OndrelProject::Parse(Project(monitors), ProjectPath);
    ASSERT_EQ(loaded.Monitors.size(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) ASSERT_TRUE(IsLargeProjectMonitor(loaded.Monitors[static_cast<std::size_t>(i)], i));

    const auto save = [](const OndrelProject& project) {
        return OndrelProject::ToJson(project.Name, project.Store, project.Monitors.Items(), project.Settings,
                                     project.Alerts, project.Maintenance.Items(), project.StatusPage);
    };
    const std::string saved = save(loaded);
    const OndrelProject reloaded = OndrelProject::Parse(saved, ProjectPath);
    ASSERT_EQ(reloaded.Monitors.size(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) ASSERT_TRUE(IsLargeProjectMonitor(reloaded.Monitors[static_cast<std::size_t>(i)], i));
    EXPECT_EQ(save(reloaded), saved);
}

TEST(OndrelProjectTest, LoadsDefaults) {
    const OndrelProject project = OndrelProject::Parse(Project(Web), ProjectPath);
    EXPECT_EQ(project.Name, "shop");
    EXPECT_EQ(project.Path, ProjectPath);
    EXPECT_FALSE(project.Store);
    ASSERT_EQ(project.Monitors.size(), 1U);
    EXPECT_EQ(project.Settings, OndrelSettings{});
    EXPECT_TRUE(project.Maintenance.empty());
    EXPECT_FALSE(project.StatusPage);
}

TEST(OndrelProjectTest, ChoosesTheListenerPort) {
    struct Case {
        std::string text;
        int port;
    };
    const Case cases[] = {
        {Project(Job), 8450},
        {Project(Agent), 8450},
        {Project(Web), 0},
        {Project(Web, R"("listener": {"address": "https://collector.example.test/"})"), 0},
        {Project(Web, R"("store": {"server": "db", "database": "m"}, "statusPage": {"serve": true})"), 8450},
        {Project(Job, R"("listener": {"port": 9000})"), 9000},
    };
    for (const Case& c : cases) EXPECT_EQ(OndrelProject::Parse(c.text, ProjectPath).Settings.ListenerPort, c.port) << c.text;
}

TEST(OndrelProjectTest, ReadsTheListener) {
    const OndrelProject project = OndrelProject::Parse(
        Project(Job, R"("listener": {"address": " https://collector.example.test:9443// ", "certificate": " tls/c.pem ", "key": "tls/k.pem"})"),
        ProjectPath);
    EXPECT_EQ(project.Settings.ListenerAddress, "https://collector.example.test:9443");
    EXPECT_EQ(project.Settings.CertificatePath, "/srv/projects/tls/c.pem");
    EXPECT_EQ(project.Settings.KeyPath, "/srv/projects/tls/k.pem");
    EXPECT_TRUE(project.Settings.Https());
    EXPECT_EQ(project.ListenerAddress(), "https://collector.example.test:9443");
    EXPECT_EQ(OndrelProject::HeartbeatAddress(project, project.Monitors[0]),
              "https://collector.example.test:9443/heartbeat/job-token-1");
}

TEST(OndrelProjectTest, FindsMonitorsByName) {
    const OndrelProject project = OndrelProject::Parse(Project(Web + "," + Job), ProjectPath);
    EXPECT_EQ(project.Find("  JOB ").Name, "Job");
    try {
        (void)project.Find("Db");
        FAIL() << "found an unknown monitor";
    } catch (const OndrelException& error) {
        EXPECT_STREQ(error.what(), "shop.ondrel.json has no monitor named Db. Its monitors are Web, Job.");
    }
}

TEST(OndrelProjectTest, NamesAndKinds) {
    EXPECT_EQ(OndrelProject::DefaultName("/a/shop.ondrel.json"), "shop");
    EXPECT_EQ(OndrelProject::DefaultName("SHOP.ONDREL.JSON"), "SHOP");
    EXPECT_EQ(OndrelProject::DefaultName("shop.json"), "shop");
    EXPECT_EQ(OndrelProject::DefaultName("my.project.txt"), "my.project");
    EXPECT_EQ(OndrelProject::ParseKind(" URL "), OndrelKind::Url);
    EXPECT_EQ(OndrelProject::ParseKind("Heartbeat"), OndrelKind::Heartbeat);
    EXPECT_FALSE(OndrelProject::ParseKind(std::nullopt));
    EXPECT_FALSE(OndrelProject::ParseKind(""));
    EXPECT_FALSE(OndrelProject::ParseKind("website"));
    EXPECT_EQ(OndrelProject::KindName(OndrelKind::Aws), "aws");
    EXPECT_EQ(OndrelProject::KindName(static_cast<OndrelKind>(99)), "url");
}

TEST(OndrelProjectTest, WritesOnlyWhatDiffersFromTheDefaults) {
    const OndrelProject project = OndrelProject::Parse(Project(Job, R"("listener": {"port": 8450})"), ProjectPath);
    const std::string text = OndrelProject::ToJson(project.Name, project.Store, project.Monitors.Items(), project.Settings,
                                                   project.Alerts, project.Maintenance.Items(), project.StatusPage);
    EXPECT_EQ(text.find("intervalSeconds"), std::string::npos);
    EXPECT_EQ(text.find("listener"), std::string::npos);  // 8450 is what a heartbeat gets anyway
    EXPECT_TRUE(text.ends_with("}\r\n"));
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");

    OndrelSettings settings;
    settings.ListenerPort = 8450;
    const auto web = OndrelProject::Parse(Project(Web), ProjectPath).Monitors;
    EXPECT_NE(OndrelProject::ToJson("x", std::nullopt, web.Items(), settings).find("\"listener\": {\r\n    \"port\": 8450\r\n  }"),
              std::string::npos);
}

TEST(OndrelProjectTest, FormsKeysAndAddresses) {
    EXPECT_EQ(OndrelProject::KeyOf("  My Shop ", "Web"), "ondrel:my shop|web");
    const OndrelProject project = OndrelProject::Parse(Project(Job + "," + Agent, R"("name": " Shop ")"), ProjectPath);
    EXPECT_EQ(project.StoreKey(), "ondrel:shop|");
    EXPECT_TRUE(OndrelProject::KeyOf(project, project.Monitors[0]).starts_with(project.StoreKey()));
    EXPECT_TRUE(project.ListenerAddress().starts_with("http://"));
    EXPECT_TRUE(project.ListenerAddress().ends_with(":8450"));
    EXPECT_FALSE(OndrelProject::HeartbeatAddress(project, project.Monitors[1]));
    EXPECT_FALSE(OndrelProject::AgentAddress(project, project.Monitors[0]));
    EXPECT_EQ(OndrelProject::AgentAddress(project, project.Monitors[1]), project.ListenerAddress() + "/agent/<token>");
}

TEST(OndrelProjectTest, HashesTokensAndNamesFiles) {
    EXPECT_EQ(OndrelProject::TokenHash(""), "sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_NE(OndrelProject::TokenHash("Token"), OndrelProject::TokenHash("token"));
    EXPECT_EQ(OndrelProject::WithSuffix("shop.ONDREL.json"), "shop.ONDREL.json");
    EXPECT_EQ(OndrelProject::WithSuffix("shop.JSON"), "shop.ondrel.json");
    EXPECT_EQ(OndrelProject::WithSuffix("shop"), "shop.ondrel.json");
    EXPECT_EQ(OndrelProject::WithSuffix(".json"), ".ondrel.json");
}

TEST(OndrelProjectTest, FingerprintsTheListenerCertificate) {
    const std::string der = "abc";  // any bytes: the fingerprint is their SHA-256 digest
    EXPECT_EQ(ListenerCertificate::Fingerprint(std::span(reinterpret_cast<const unsigned char*>(der.data()), der.size())),
              "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD");
}

TEST(OndrelProjectTest, FingerprintsTheFirstCertificateOfAPemText) {
    const std::string withText = "Issued for the listener.\n" + std::string(wrenhold::testing::ListenerPem);
    EXPECT_EQ(ListenerCertificate::FingerprintOfPem(withText), wrenhold::testing::ListenerFingerprint);

    for (const std::string_view broken : {std::string_view(""), std::string_view("not a certificate"),
                                          wrenhold::testing::ListenerPem.substr(0, 200)}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(static_cast<void>(ListenerCertificate::FingerprintOfPem(broken)), std::invalid_argument);
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
