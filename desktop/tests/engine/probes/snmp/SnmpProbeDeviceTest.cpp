// The SNMP probe's checks against a scripted device on loopback: summaries and details, restarts,
// rates and errors between checks, values and their limits, devices that answer in part or not at
// all, and the v3 answers a real agent can not be made to give.
#include "engine/probes/snmp/SnmpProbe.h"

#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"
#include "engine/probes/snmp/FakeAgent.h"
#include "engine/probes/snmp/FakeDevice.h"
#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpTesting.h"
#include "engine/probes/snmp/SnmpV3Message.h"
#include "engine/project/OndrelException.h"
#include "engine/project/OndrelSecrets.h"
#include "support/MemorySecretStore.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;
using testing::DetailsOf;
using testing::FakeDevice;

constexpr auto SysDescr = "1.3.6.1.2.1.1.1.0";
constexpr auto SysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr auto SysName = "1.3.6.1.2.1.1.5.0";
constexpr auto IfDescr = "1.3.6.1.2.1.2.2.1.2";
const auto At = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 10h;

// The summary with its response time, which differs from run to run, as "N ms".
std::string Steady(const std::string& summary) {
    static const std::regex time(R"(in [0-9][0-9,]* ms)");
    return std::regex_replace(summary, time, "in N ms");
}

std::optional<std::string> Detail(const ProbeResult& result, std::string_view name) {
    for (const CheckDetail& detail : DetailsOf(result)) {
        if (detail.Name == name) return detail.Value;
    }
    return std::nullopt;
}

std::vector<AlertFinding> FindingsOf(const ProbeResult& result) {
    return result.Findings ? result.Findings->Items() : std::vector<AlertFinding>{};
}

class SnmpProbeDeviceTest : public ::testing::Test {
protected:
    SnmpProbeDeviceTest() {
        device_.Set(SysDescr, BerWriter::Text("Wrenhold test switch"));
        device_.Set(SysUpTime, FakeDevice::TimeTicks(360'000));
        device_.Set(SysName, BerWriter::Text("core-switch"));
        device_.SetInterface({.Index = 1, .Description = "Uplink port", .Name = "uplink", .InOctets = 1'000'000});
        device_.SetInterface({.Index = 2, .Description = "Spare port", .Name = "spare", .Admin = 2, .Oper = 2});
    }

    OndrelMonitor Monitor(std::vector<std::string> interfaces = {}, std::vector<DeviceValue> values = {}) const {
        return OndrelMonitor{.Name = "Switch", .Kind = OndrelKind::Snmp, .Address = "127.0.0.1", .TimeoutSeconds = 4,
                             .Port = device_.Port(), .Interfaces = std::move(interfaces), .Values = std::move(values)};
    }

    OndrelMonitor V3Monitor() const {
        OndrelMonitor monitor = Monitor();
        monitor.SnmpV3 = true;
        monitor.User = FakeDevice::User;
        monitor.Auth = SnmpAuth::Sha;
        return monitor;
    }

    ProbeResult Check(const OndrelMonitor& monitor, std::chrono::system_clock::time_point at = At) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, at, {}));
    }

    core::Runtime runtime_;
    wrenhold::testing::MemorySecretStore store_;
    OndrelSecrets secrets_{store_};
    // The device knows only the community "public", which this probe takes for its default.
    SnmpProbe probe_{&secrets_, {}, "public"};
    FakeDevice device_;
};

TEST_F(SnmpProbeDeviceTest, ADeviceThatAnswersIsUpWithItsNameRunningTimeAndInterfaces) {
    const ProbeResult result = Check(Monitor());

    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_FALSE(result.Error);
    EXPECT_EQ(Steady(result.Summary), "core-switch answered in N ms, up for 60 minutes. 2 interfaces, 1 up.");
    ASSERT_TRUE(result.ResponseMs);
    EXPECT_GE(*result.ResponseMs, 0.0);
    const std::vector<CheckDetail> expected{
        {"Name", "core-switch"},
        {"Description", "Wrenhold test switch"},
        {"Up for", "60 minutes"},
        {"Signs in", "v2c with the community public, as none is saved"},
        {"Interfaces", "2, 1 up"},
    };
    EXPECT_EQ(DetailsOf(result), expected);
    EXPECT_FALSE(result.Findings);
}

TEST_F(SnmpProbeDeviceTest, ADeviceWithoutANameOrAnyValueIsNamedByItsAddress) {
    device_.Remove(SysName);
    const ProbeResult withoutName = Check(Monitor());
    EXPECT_EQ(Detail(withoutName, "Name"), "127.0.0.1");
    EXPECT_TRUE(Steady(withoutName.Summary).starts_with("127.0.0.1 answered in N ms, up for 60 minutes."))
        << withoutName.Summary;

    // An agent that answers every request with an empty list of values.
    testing::FakeAgent empty([](const testing::FakeAgent::Datagram& request) {
        const auto id = SnmpMessage::ReadCommunity(request).RequestId;
        const std::vector<BerBytes> parts{BerWriter::Integer(id), BerWriter::Integer(0), BerWriter::Integer(0),
                                          BerWriter::Constructed(0x30, std::vector<BerBytes>{})};
        return std::vector<testing::FakeAgent::Datagram>{
            SnmpMessage::Community("public", BerWriter::Constructed(SnmpPduType::Response, parts))};
    });
    OndrelMonitor monitor = Monitor();
    monitor.Port = empty.Port();
    const ProbeResult bare = Check(monitor);
    EXPECT_TRUE(bare.Up);
    EXPECT_EQ(Steady(bare.Summary), "127.0.0.1 answered in N ms.");
    EXPECT_EQ(DetailsOf(bare), (std::vector<CheckDetail>{{"Name", "127.0.0.1"},
                                                         {"Signs in", "v2c with the community public, as none is saved"}}));
}

TEST_F(SnmpProbeDeviceTest, ALowerRunningTimeAtTheNextCheckIsARestartThatCountsNothingAgainstTheLastReading) {
    (void)Check(Monitor({"uplink"}));
    device_.Set(SysUpTime, FakeDevice::TimeTicks(1'000));
    device_.SetInterface({.Index = 1, .Description = "Uplink port", .Name = "uplink", .InErrors = 4, .InOctets = 5'000});

    const ProbeResult result = Check(Monitor({"uplink"}), At + 60s);

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(Steady(result.Summary),
              "core-switch answered in N ms, up for 0 minutes, restarted since the last check. 2 interfaces, 1 up.");
    EXPECT_EQ(Detail(result, "Restarted"), "since the last check, 2026-12-17 10:00 UTC");
    EXPECT_EQ(Detail(result, "Interface uplink"), "up");
    EXPECT_FALSE(result.Findings);

    // The reading after the restart is the one the next check counts from.
    device_.Set(SysUpTime, FakeDevice::TimeTicks(7'000));
    device_.SetInterface({.Index = 1, .Description = "Uplink port", .Name = "uplink", .InErrors = 6, .InOctets = 5'000});
    const ProbeResult next = Check(Monitor({"uplink"}), At + 120s);
    EXPECT_FALSE(Detail(next, "Restarted"));
    EXPECT_EQ(Detail(next, "Interface uplink"), "up, in 0 bit/s, out 0 bit/s, 2 errors since the last check");
}

TEST_F(SnmpProbeDeviceTest, ARunningTimeThatWrappedPastItsTopIsNoRestart) {
    device_.Set(SysUpTime, FakeDevice::TimeTicks(4'294'967'296 - 3'000));
    (void)Check(Monitor({"uplink"}));
    device_.Set(SysUpTime, FakeDevice::TimeTicks(3'000));
    device_.SetInterface({.Index = 1, .Description = "Uplink port", .Name = "uplink", .InOctets = 8'500'000});

    const ProbeResult result = Check(Monitor({"uplink"}), At + 60s);

    EXPECT_FALSE(Detail(result, "Restarted"));
    EXPECT_EQ(Steady(result.Summary), "core-switch answered in N ms, up for 0 minutes. 2 interfaces, 1 up.");
    EXPECT_EQ(Detail(result, "Interface uplink"), "up, in 1 Mbit/s, out 0 bit/s, no errors since the last check");
}

TEST_F(SnmpProbeDeviceTest, NamedInterfacesThatAreDownOrErringAreFindingsInTheSummary) {
    (void)Check(Monitor());
    device_.SetInterface({.Index = 1, .Description = "Uplink port", .Name = "uplink", .InErrors = 2, .OutErrors = 1,
                          .InOctets = 8'500'000});
    device_.SetInterface({.Index = 3, .Description = "Server port", .Name = "server", .Oper = 2});

    const ProbeResult result = Check(Monitor({"uplink", "Spare Port", "server", "wan"}), At + 60s);

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(Detail(result, "Interfaces"), "3, 1 up; down: server");
    EXPECT_EQ(Detail(result, "Interface uplink"), "up, in 1 Mbit/s, out 0 bit/s, 3 errors since the last check");
    EXPECT_EQ(Detail(result, "Interface spare"), "shut down, in 0 bit/s, out 0 bit/s, no errors since the last check");
    EXPECT_EQ(Detail(result, "Interface server"), "down");
    const std::string judged = "uplink had 3 errors since the last check. spare is shut down. server is down. There is "
                               "no interface named wan.";
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::Interfaces, HealthState::Critical, judged}}));
    EXPECT_EQ(Steady(result.Summary), "core-switch answered in N ms, up for 60 minutes. 3 interfaces, 1 up. " + judged);
}

TEST_F(SnmpProbeDeviceTest, RowsWithACompositeIndexAreLeftOut) {
    device_.Set(std::string(IfDescr) + ".7.1", BerWriter::Text("Stack member"));
    const ProbeResult result = Check(Monitor());
    EXPECT_EQ(Detail(result, "Interfaces"), "2, 1 up");
}

TEST_F(SnmpProbeDeviceTest, ADeviceWithoutInterfacesHasNoInterfaceCount) {
    for (int index : {1, 2}) device_.Remove(std::string(IfDescr) + "." + std::to_string(index));
    const ProbeResult result = Check(Monitor());
    EXPECT_EQ(Steady(result.Summary), "core-switch answered in N ms, up for 60 minutes.");
    EXPECT_FALSE(Detail(result, "Interfaces"));
}

TEST_F(SnmpProbeDeviceTest, AnInterfaceWalkWithoutAnAnswerIsADetailAndAWarningWhenInterfacesAreNamed) {
    device_.Silence(IfDescr);
    const std::string failure = "The interfaces could not be read: 127.0.0.1:" + std::to_string(device_.Port()) +
                                " did not answer SNMP within 2 seconds. Over v2c a device ignores a community it does "
                                "not know, so check the community too.";

    OndrelMonitor monitor = Monitor({"uplink"});
    monitor.TimeoutSeconds = 2;
    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(Detail(result, "Interfaces"), failure);
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::Interfaces, HealthState::Warning, failure}}));
    EXPECT_EQ(Steady(result.Summary), "core-switch answered in N ms, up for 60 minutes. " + failure);

    // The reading of that check holds no counters, so the next one counts no rates.
    device_.Speak();
    const ProbeResult next = Check(Monitor({"uplink"}), At + 60s);
    EXPECT_EQ(Detail(next, "Interface uplink"), "up");
}

TEST_F(SnmpProbeDeviceTest, ValuesAreShownAndJudgedAgainstTheirLimits) {
    device_.Set("1.3.6.1.4.1.99.1.0", BerWriter::Integer(85));
    device_.Set("1.3.6.1.4.1.99.2.0", FakeDevice::Counter32(95));
    device_.Set("1.3.6.1.4.1.99.3.0", BerWriter::Text("85.257"));
    device_.Set("1.3.6.1.4.1.99.4.0", BerWriter::Integer(10));
    device_.Set("1.3.6.1.4.1.99.5.0", BerWriter::Text("on battery"));
    device_.Set("1.3.6.1.4.1.99.6.0", BerWriter::Integer(12));
    device_.Set("1.3.6.1.4.1.99.7.0", BerWriter::Integer(79));
    device_.Set("1.3.6.1.4.1.99.8.0", BerWriter::Text(std::string(300, 'x')));
    const std::vector<DeviceValue> values{
        {"Temperature", "1.3.6.1.4.1.99.1.0", 80, 90, false},
        {"Load", "1.3.6.1.4.1.99.2.0", 80, 90, false},
        {"Humidity", "1.3.6.1.4.1.99.3.0", 80, std::nullopt, false},
        {"Battery", "1.3.6.1.4.1.99.4.0", 20, 10, true},
        {"Power", "1.3.6.1.4.1.99.5.0", std::nullopt, 1, false},
        {"Fan", "1.3.6.1.4.1.99.9.0", std::nullopt, std::nullopt, false},
        {"Ports", "1.3.6.1.4.1.99.6.0", std::nullopt, std::nullopt, false},
        {"Inlet", "1.3.6.1.4.1.99.7.0", 80, 90, false},
        {"Banner", "1.3.6.1.4.1.99.8.0", std::nullopt, std::nullopt, false},
    };

    const ProbeResult result = Check(Monitor({}, values));

    const std::vector<std::pair<const char*, std::string>> shown{
        {"Temperature", "85"}, {"Load", "95"},  {"Humidity", "85.257"},           {"Battery", "10"},
        {"Power", "on battery"}, {"Fan", "no such object"}, {"Ports", "12"}, {"Inlet", "79"},
        {"Banner", std::string(200, 'x')},
    };
    for (const auto& [name, words] : shown) EXPECT_EQ(Detail(result, name), words) << name;
    const std::string judged =
        "Temperature is 85, over 80. Load is 95, over 90. Humidity is 85.26, over 80. Battery is 10, under 10. Power "
        "is on battery, not a number, so its limits can not be judged. Fan: the device has nothing at "
        "1.3.6.1.4.1.99.9.0.";
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::DeviceValue, HealthState::Critical, judged}}));
    EXPECT_TRUE(result.Up);
    EXPECT_TRUE(Steady(result.Summary).ends_with("2 interfaces, 1 up. " + judged)) << result.Summary;
}

TEST_F(SnmpProbeDeviceTest, AnInterfaceFindingComesBeforeAValueFindingInTheSummary) {
    device_.Set("1.3.6.1.4.1.99.1.0", BerWriter::Integer(95));
    const ProbeResult result = Check(Monitor({"spare"}, {{"Temperature", "1.3.6.1.4.1.99.1.0", 80, 90, false}}));
    EXPECT_TRUE(Steady(result.Summary).ends_with(" spare is shut down. Temperature is 95, over 90.")) << result.Summary;
    ASSERT_EQ(FindingsOf(result).size(), 2U);
    EXPECT_EQ(FindingsOf(result)[0].Rule, AlertRule::Interfaces);
    EXPECT_EQ(FindingsOf(result)[1].Rule, AlertRule::DeviceValue);
}

TEST_F(SnmpProbeDeviceTest, ValuesWithoutAnAnswerAreOneWarning) {
    device_.Silence("1.3.6.1.4.1.99");
    OndrelMonitor monitor = Monitor({}, {{"Temperature", "1.3.6.1.4.1.99.1.0", 80, 90, false}});
    monitor.TimeoutSeconds = 2;

    const ProbeResult result = Check(monitor);

    EXPECT_TRUE(result.Up);
    const std::string failure = "The values could not be read: 127.0.0.1:" + std::to_string(device_.Port()) +
                                " did not answer SNMP within 2 seconds. Over v2c a device ignores a community it does "
                                "not know, so check the community too.";
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::DeviceValue, HealthState::Warning, failure}}));
    EXPECT_FALSE(Detail(result, "Temperature"));
}

TEST_F(SnmpProbeDeviceTest, ADeviceThatDoesNotAnswerIsDownAfterTwoAttemptsOfAQuarterOfTheTimeLimit) {
    struct Case {
        std::int32_t TimeoutSeconds;
        const char* Waited;
    };
    // A quarter of the time limit, at least a second: 2 gives 1-second attempts, 10 gives 2.5 seconds.
    const Case cases[] = {{2, "2 seconds"}, {10, "5 seconds"}};
    for (const auto& c : cases) {
        FakeDevice silent;
        silent.Silence("1");
        OndrelMonitor monitor = Monitor();
        monitor.Port = silent.Port();
        monitor.TimeoutSeconds = c.TimeoutSeconds;

        const ProbeResult result = Check(monitor);

        EXPECT_FALSE(result.Up);
        EXPECT_FALSE(result.Failed);
        EXPECT_EQ(result.Error, "No answer.");
        EXPECT_EQ(result.Summary, "127.0.0.1:" + std::to_string(silent.Port()) + " did not answer SNMP within " +
                                      c.Waited +
                                      ". Over v2c a device ignores a community it does not know, so check the "
                                      "community too.");
        EXPECT_FALSE(result.Details);
        EXPECT_FALSE(result.ResponseMs);
        EXPECT_EQ(silent.Requests().size(), 2U);
    }
}

TEST_F(SnmpProbeDeviceTest, ACheckWithoutAnAnswerKeepsTheLastReading) {
    (void)Check(Monitor());
    device_.Silence("1.3.6.1.2.1.1");
    OndrelMonitor monitor = Monitor();
    monitor.TimeoutSeconds = 2;
    EXPECT_EQ(Check(monitor, At + 60s).Error, "No answer.");

    device_.Speak();
    device_.Set(SysUpTime, FakeDevice::TimeTicks(100));
    EXPECT_EQ(Detail(Check(Monitor(), At + 120s), "Restarted"), "since the last check, 2026-12-17 10:00 UTC");
}

TEST_F(SnmpProbeDeviceTest, AV3MonitorThatSignsWithoutASavedPasswordFailsBeforeSendingAnything) {
    const ProbeResult result = Check(V3Monitor());

    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Error, "The password is not saved.");
    EXPECT_EQ(result.Summary, OndrelSecrets::Hint(V3Monitor(), std::nullopt, std::nullopt));
    EXPECT_FALSE(result.Details);
    EXPECT_TRUE(device_.Requests().empty());
}

TEST_F(SnmpProbeDeviceTest, PortsAndTimeLimitsOutsideTheirRangeFailTheCheckBeforeAnythingIsSent) {
    struct Case {
        std::int32_t Port;
        std::int32_t TimeoutSeconds;
        std::string Message;
    };
    const std::int32_t good = device_.Port();
    const Case cases[] = {
        {0, 4, "The port 0 is not a UDP port; give the snmp monitor a port from 1 to 65535, such as 161."},
        {65536, 4, "The port 65536 is not a UDP port; give the snmp monitor a port from 1 to 65535, such as 161."},
        {-1, 4, "The port -1 is not a UDP port; give the snmp monitor a port from 1 to 65535, such as 161."},
        {good, 0,
         "The time limit of 0 seconds leaves no time to ask the device; give the snmp monitor a timeoutSeconds of at "
         "least 1."},
    };
    for (const auto& c : cases) {
        OndrelMonitor monitor = Monitor();
        monitor.Port = c.Port;
        monitor.TimeoutSeconds = c.TimeoutSeconds;
        EXPECT_EQ(testing::RefusalOf([&] { (void)Check(monitor); }), c.Message);
    }
    EXPECT_TRUE(device_.Requests().empty());
}

class SnmpProbeV3DeviceTest : public SnmpProbeDeviceTest {
protected:
    SnmpProbeV3DeviceTest() { store_.Set(OndrelSecrets::Key("Switch"), FakeDevice::AuthPassword); }
};

TEST_F(SnmpProbeV3DeviceTest, ASignedReportThatTheClocksDisagreeIsFollowedByTheDevicesClock) {
    device_.SetV3({.TimeWindowReports = 1, .SignReports = true, .ReportBoots = 12, .ReportTime = 50'000, .Tamper = false});

    const ProbeResult result = Check(V3Monitor());

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(Detail(result, "Signs in"), "v3 as monitor, signed with SHA");
    const auto requests = device_.Requests();
    ASSERT_GE(requests.size(), 3U);
    const auto refused = SnmpV3Message::Read(requests[1]);
    const auto resent = SnmpV3Message::Read(requests[2]);
    EXPECT_EQ(refused.Boots, FakeDevice::Boots);
    EXPECT_EQ(resent.Boots, 12);
    EXPECT_GE(resent.Time, 50'000);
    EXPECT_EQ(resent.EngineId, FakeDevice::EngineId);
}

TEST_F(SnmpProbeV3DeviceTest, AnUnsignedReportThatTheClocksDisagreeMovesNothingAndFailsTheCheck) {
    device_.SetV3({.TimeWindowReports = 1, .SignReports = false, .ReportBoots = 12, .ReportTime = 50'000, .Tamper = false});

    const ProbeResult result = Check(V3Monitor());

    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    const std::string message = "SNMP v3 sign-in as monitor failed: the device's clock and this one's disagree.";
    EXPECT_EQ(result.Summary, message);
    EXPECT_EQ(result.Error, message);
    EXPECT_EQ(device_.Requests().size(), 2U);  // discovery and the one request; no resend
}

TEST_F(SnmpProbeV3DeviceTest, AnAnswerWithABadSignatureFailsTheCheck) {
    device_.SetV3({.TimeWindowReports = 0, .SignReports = true, .ReportBoots = 12, .ReportTime = 50'000, .Tamper = true});

    const ProbeResult result = Check(V3Monitor());

    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Summary, "The device's answer is not signed with the user's key, so it is not trusted.");
    EXPECT_EQ(result.Error, result.Summary);
    EXPECT_FALSE(result.Details);
}

TEST_F(SnmpProbeV3DeviceTest, ASignedInCheckReadsLikeAV2cOne) {
    const ProbeResult result = Check(V3Monitor());
    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(Steady(result.Summary), "core-switch answered in N ms, up for 60 minutes. 2 interfaces, 1 up.");
}

}  // namespace
}  // namespace wrenhold::ondrel
