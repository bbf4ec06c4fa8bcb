#include "engine/project/OndrelProjectReader.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/project/MonitorReaderTesting.h"
#include "engine/project/OndrelProjectJsonContext.h"

// Records are written with designated initializers that name only the keys a case gives; every
// other key is meant to stay null, as in a file that leaves it out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace wrenhold::ondrel {
namespace {

using namespace testing_support;
using core::RawJson;
using core::TextList;
using K = OndrelKind;

const std::string Hash = "sha256:" + std::string(64, 'b');
const std::string Queue =
    "/subscriptions/1/resourceGroups/g/providers/Microsoft.ServiceBus/namespaces/bus/queues/orders";
const std::string Key43 = "exJSH/4j0o6QZY3KrtJEoWHuAaMs0DxoNIqcFBz5uM4";

// The record as the project file holds it, compact: only the keys that are written, in order.
std::string Written(const OndrelMonitor& monitor) {
    OndrelProjectFile file;
    file.Monitors.emplace().emplace_back(OndrelProjectReader::ToFile(monitor));
    const boost::json::value project = boost::json::parse(OndrelProjectJsonContext::WriteProjectFile(file));
    return boost::json::serialize(project.at("monitors").at(0));
}

struct Writing {
    std::string Case;
    OndrelMonitor Monitor;
    std::string Record;
};

void PrintTo(const Writing& writing, std::ostream* out) { *out << writing.Case; }

class WrittenRecord : public testing::TestWithParam<Writing> {};

TEST_P(WrittenRecord, HoldsOnlyWhatDiffersFromTheDefaults) {
    EXPECT_EQ(Written(GetParam().Monitor), GetParam().Record);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WrittenRecord,
    testing::ValuesIn(std::vector<Writing>{
        {"UrlNotFollowingRedirects",
         {.Name = "Web", .Kind = K::Url, .Address = "https://example.com/", .FollowRedirects = false},
         R"({"name":"Web","kind":"url","url":"https://example.com/","followRedirects":false})"},
        {"UrlWithEveryKey",
         {.Name = "Web",
          .Kind = K::Url,
          .Address = "https://example.com/",
          .Group = "Shop",
          .IntervalSeconds = 60,
          .TimeoutSeconds = 10,
          .SlowMs = 0,
          .Port = 8080,
          .Status = 204,
          .Keyword = " ok",
          .KeywordAbsent = true,
          .Method = "HEAD",
          .Count = 2,
          .User = "admin",
          .TrustCertificate = true},
         R"({"name":"Web","kind":"url","url":"https://example.com/","group":"Shop","intervalSeconds":60,)"
         R"("timeoutSeconds":10,"slowMs":0,"status":204,"keyword":" ok","keywordAbsent":true,"method":"HEAD",)"
         R"("user":"admin","trustCertificate":true})"},
        {"PingLosesItsKeyword",
         {.Name = "Box", .Kind = K::Ping, .Address = "server", .Keyword = "x", .Count = 9},
         R"({"name":"Box","kind":"ping","host":"server","count":9})"},
        {"PortAlwaysWritesItsPort",
         {.Name = "Db", .Kind = K::Port, .Address = "db", .Port = 5432, .Expect = "ready"},
         R"({"name":"Db","kind":"port","host":"db","port":5432,"expect":"ready"})"},
        {"CertificateOnItsDefaultPort",
         {.Name = "Tls",
          .Kind = K::Certificate,
          .Address = "example.com",
          .SlowMs = 10,
          .Port = 443,
          .WarningDays = 20,
          .CriticalDays = 2},
         R"({"name":"Tls","kind":"certificate","host":"example.com","warningDays":20,"criticalDays":2})"},
        {"CertificateOnItsOwnPort",
         {.Name = "Tls", .Kind = K::Certificate, .Address = "example.com", .Port = 8443},
         R"({"name":"Tls","kind":"certificate","host":"example.com","port":8443})"},
        {"DnsOfMx",
         {.Name = "Ns",
          .Kind = K::Dns,
          .Address = "example.com",
          .RecordType = "MX",
          .Expected = "mx.example.com",
          .Resolver = "10.0.0.2"},
         R"({"name":"Ns","kind":"dns","host":"example.com","recordType":"MX","expected":"mx.example.com",)"
         R"("resolver":"10.0.0.2"})"},
        {"SmtpOverTlsOnItsPort",
         {.Name = "Post",
          .Kind = K::Mail,
          .Address = "mx",
          .Port = 465,
          .Protocol = "smtp",
          .Security = OndrelSecurity::Tls,
          .To = "a@example.com"},
         R"({"name":"Post","kind":"mail","host":"mx","security":"tls","to":"a@example.com"})"},
        {"SmtpOverTlsOnSubmission",
         {.Name = "Post",
          .Kind = K::Mail,
          .Address = "mx",
          .Port = 587,
          .Protocol = "smtp",
          .Security = OndrelSecurity::Tls},
         R"({"name":"Post","kind":"mail","host":"mx","port":587,"security":"tls"})"},
        {"ImapWithStartTls",
         {.Name = "Post",
          .Kind = K::Mail,
          .Address = "mx",
          .Port = 143,
          .Protocol = "imap",
          .Security = OndrelSecurity::StartTls,
          .User = "ops",
          .To = "ignored@example.com"},
         R"({"name":"Post","kind":"mail","host":"mx","protocol":"imap","security":"startTls","user":"ops"})"},
        {"FtpWithoutSecurity",
         {.Name = "Files",
          .Kind = K::Ftp,
          .Address = "files",
          .Port = 21,
          .Protocol = "ftp",
          .Security = OndrelSecurity::None,
          .Path = "/in",
          .TrustCertificate = true},
         R"({"name":"Files","kind":"ftp","host":"files","security":"none","path":"/in","trustCertificate":true})"},
        {"SftpWithKey",
         {.Name = "Files",
          .Kind = K::Ftp,
          .Address = "files",
          .Port = 22,
          .Protocol = "sftp",
          .User = "deploy",
          .SshKey = true,
          .HostKey = "SHA256:" + Key43},
         R"({"name":"Files","kind":"ftp","host":"files","protocol":"sftp","user":"deploy","signIn":"key",)"
         R"("hostKey":"SHA256:)" +
             Key43 + R"("})"},
        {"BlacklistOfAnAddress",
         {.Name = "Mx",
          .Kind = K::Blacklist,
          .Address = "192.0.2.25",
          .IntervalSeconds = 3600,
          .TimeoutSeconds = 60,
          .Lists = {"spamcop"}},
         R"({"name":"Mx","kind":"blacklist","host":"192.0.2.25","lists":["spamcop"]})"},
        {"BlacklistOfADomain",
         {.Name = "Mx",
          .Kind = K::Blacklist,
          .Address = "example.com",
          .IntervalSeconds = 7200,
          .TimeoutSeconds = 30,
          .Resolver = "10.0.0.2",
          .MailRecords = false,
          .DkimSelectors = {"google"}},
         R"({"name":"Mx","kind":"blacklist","domain":"example.com","intervalSeconds":7200,"timeoutSeconds":30,)"
         R"("resolver":"10.0.0.2","mailRecords":false,"dkimSelectors":["google"]})"},
        {"HostNamedByItsName",
         {.Name = "Box", .Kind = K::Host, .Address = "Box", .GraceMinutes = 3, .TokenHash = Hash},
         R"({"name":"Box","kind":"host","tokenHash":")" + Hash + R"("})"},
        {"HostOfAnotherCase",
         {.Name = "Box",
          .Kind = K::Host,
          .Address = "box",
          .GraceMinutes = 10,
          .TokenHash = Hash,
          .Services = {"Spooler"},
          .CpuCritical = 99,
          .DiskWarning = 20},
         R"({"name":"Box","kind":"host","host":"box","graceMinutes":10,"tokenHash":")" + Hash +
             R"(","services":["Spooler"],"cpuCritical":99,"diskWarning":20})"},
        {"HeartbeatOfAnObject",
         {.Name = "Beat",
          .Kind = K::Heartbeat,
          .Address = "every 15 minutes",
          .Schedule = ScheduleOf({.Every = "15 minutes"}),
          .GraceMinutes = 5,
          .TimeZone = "Europe/London",
          .Token = "beat-token"},
         R"({"name":"Beat","kind":"heartbeat","schedule":{"cron":null,"every":"15 minutes","at":null,"days":null,)"
         R"("between":null,"day":null},"graceMinutes":5,"timeZone":"Europe/London","token":"beat-token"})"},
        {"HeartbeatOfCron",
         {.Name = "Beat", .Kind = K::Heartbeat, .Schedule = ScheduleOf({.Cron = "0 2 * * *"}), .Token = "beat-token"},
         R"({"name":"Beat","kind":"heartbeat","schedule":"0 2 * * *","token":"beat-token"})"},
        {"SnmpV3OfItsDefaultProtocols",
         {.Name = "Switch",
          .Kind = K::Snmp,
          .Address = "sw",
          .Port = 161,
          .User = "ops",
          .SnmpV3 = true,
          .Auth = SnmpAuth::Sha,
          .Privacy = SnmpPrivacy::Aes},
         R"({"name":"Switch","kind":"snmp","host":"sw","user":"ops","version":"3"})"},
        {"SnmpV3WithoutAuth",
         {.Name = "Switch", .Kind = K::Snmp, .Address = "sw", .Port = 161, .User = "ops", .SnmpV3 = true},
         R"({"name":"Switch","kind":"snmp","host":"sw","user":"ops","version":"3","auth":"none"})"},
        {"SnmpV3OfSha384AndDes",
         {.Name = "Switch",
          .Kind = K::Snmp,
          .Address = "sw",
          .Port = 1161,
          .User = "ops",
          .SnmpV3 = true,
          .Auth = SnmpAuth::Sha384,
          .Privacy = SnmpPrivacy::Des},
         R"({"name":"Switch","kind":"snmp","host":"sw","port":1161,"user":"ops","version":"3","auth":"sha384",)"
         R"("privacy":"des"})"},
        {"SnmpV2cWithValues",
         {.Name = "Switch",
          .Kind = K::Snmp,
          .Address = "sw",
          .Port = 161,
          .Auth = SnmpAuth::Md5,
          .Interfaces = {"eth0"},
          .Values = {DeviceValue{"Battery", "1.3.6.1.1", 20, 10, true}, DeviceValue{"Uptime", "1.3.6.1.2"}}},
         R"({"name":"Switch","kind":"snmp","host":"sw","interfaces":["eth0"],"values":[{"name":"Battery",)"
         R"("oid":"1.3.6.1.1","warning":20,"critical":10,"below":true},{"name":"Uptime","oid":"1.3.6.1.2"}]})"},
        {"AzureQueueWithManagedIdentity",
         {.Name = "Bus",
          .Kind = K::Azure,
          .Address = Queue,
          .SignIn = AzureSignIn::ManagedIdentity,
          .ClientId = "id",
          .DepthWarning = 10,
          .DeadLetterCritical = 0},
         R"({"name":"Bus","kind":"azure","resource":")" + Queue +
             R"(","signIn":"managedIdentity","clientId":"id","depthWarning":10,"deadLetterCritical":0})"},
        {"AwsLambdaWithProfile",
         {.Name = "Fn",
          .Kind = K::Aws,
          .Address = "arn:aws:lambda:eu-west-1:123456789012:function:f",
          .Profile = "dev",
          .ErrorsWarning = 1,
          .ErrorsCritical = 3},
         R"({"name":"Fn","kind":"aws","resource":"arn:aws:lambda:eu-west-1:123456789012:function:f",)"
         R"("profile":"dev","errorsWarning":1,"errorsCritical":3})"},
        {"AwsQueueWithInstanceRole",
         {.Name = "Q",
          .Kind = K::Aws,
          .Address = "arn:aws:sqs:eu-west-1:123456789012:q",
          .AwsSignIn = AwsSignIn::InstanceRole},
         R"({"name":"Q","kind":"aws","resource":"arn:aws:sqs:eu-west-1:123456789012:q","signIn":"instanceRole"})"},
    }),
    CaseName<Writing>);

// A record that holds only what its kind needs is written back exactly as it was: every default
// the reader filled in is left out again.
class MinimalRecord : public testing::TestWithParam<std::string> {};

TEST_P(MinimalRecord, IsWrittenBackUnchanged) {
    const auto file = OndrelProjectJsonContext::ReadProjectFile(R"({"monitors":[)" + GetParam() + "]}");
    ASSERT_TRUE(file && file->Monitors && file->Monitors->at(0));
    EXPECT_EQ(Written(Read(*file->Monitors->at(0))), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MinimalRecord,
    testing::Values(
        R"({"name":"Web","kind":"url","url":"https://example.com/"})",
        R"({"name":"Tls","kind":"certificate","host":"example.com"})",
        R"({"name":"Reg","kind":"domain","domain":"example.com"})", R"({"name":"Box","kind":"ping","host":"server"})",
        R"({"name":"Db","kind":"port","host":"db","port":5432})", R"({"name":"Ns","kind":"dns","host":"example.com"})",
        R"({"name":"Post","kind":"mail","host":"mx"})",
        R"({"name":"Post","kind":"mail","host":"mx","protocol":"pop","security":"tls"})",
        R"({"name":"Files","kind":"ftp","host":"files"})",
        R"({"name":"Files","kind":"ftp","host":"files","protocol":"sftp"})",
        R"({"name":"Beat","kind":"heartbeat","schedule":"*/5 * * * *","token":"beat-token"})",
        R"({"name":"Box","kind":"host","tokenHash":")" + Hash + R"("})",
        R"({"name":"Mx","kind":"blacklist","host":"192.0.2.25"})",
        R"({"name":"Mx","kind":"blacklist","domain":"example.com"})", R"({"name":"Switch","kind":"snmp","host":"sw"})",
        R"({"name":"Switch","kind":"snmp","host":"sw","user":"ops","version":"3"})",
        R"({"name":"Bus","kind":"azure","resource":")" + Queue + R"("})",
        R"({"name":"Fn","kind":"aws","resource":"arn:aws:lambda:eu-west-1:123456789012:function:f"})"));

}  // namespace

// Test names show the round trip's name rather than the record's bytes. GoogleTest finds a printer
// of this pair only beside the record's type, so it stands outside the unnamed namespace.
static void PrintTo(const std::pair<std::string, OndrelProjectMonitor>& round, std::ostream* out) {
    *out << round.first;
}

namespace {

// A monitor of every kind with values other than the defaults, read from its record, written and
// read again, holds the same values.
class RoundTrip : public testing::TestWithParam<std::pair<std::string, OndrelProjectMonitor>> {};

TEST_P(RoundTrip, ReadsBackTheSameMonitor) {
    const OndrelMonitor first = Read(GetParam().second);
    const OndrelMonitor again = Read(OndrelProjectReader::ToFile(first));
    EXPECT_TRUE(SameValues(first, again));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, RoundTrip,
    testing::ValuesIn(std::vector<std::pair<std::string, OndrelProjectMonitor>>{
        {"Url",
         {.Name = "Web",
          .Kind = "url",
          .Url = "https://example.com/",
          .Group = "Shop",
          .IntervalSeconds = 60,
          .TimeoutSeconds = 10,
          .SlowMs = 500,
          .Status = 301,
          .Keyword = "Sold out",
          .KeywordAbsent = true,
          .FollowRedirects = false,
          .Method = "POST",
          .User = "admin",
          .TrustCertificate = true}},
        {"Certificate",
         {.Name = "Tls",
          .Kind = "certificate",
          .Host = "example.com",
          .TimeoutSeconds = 5,
          .Port = 8443,
          .WarningDays = 40,
          .CriticalDays = 10}},
        {"Domain", {.Name = "Reg", .Kind = "domain", .Domain = "example.com", .WarningDays = 60, .CriticalDays = 14}},
        {"Ping", {.Name = "Box", .Kind = "ping", .Host = "server", .SlowMs = 100, .Count = 2}},
        {"Port", {.Name = "Db", .Kind = "port", .Host = "db", .Port = 5432, .Expect = "ready"}},
        {"Dns",
         {.Name = "Ns",
          .Kind = "dns",
          .Host = "example.com",
          .RecordType = "TXT",
          .Expected = "v=spf1",
          .Resolver = "10.0.0.2"}},
        {"Mail",
         {.Name = "Post",
          .Kind = "mail",
          .Host = "mx",
          .Port = 2525,
          .Protocol = "smtp",
          .Security = "starttls",
          .User = "ops",
          .To = "a@example.com",
          .TrustCertificate = true}},
        {"Ftp",
         {.Name = "Files",
          .Kind = "ftp",
          .Host = "files",
          .Protocol = "sftp",
          .User = "deploy",
          .Path = "/in",
          .SignIn = "key",
          .HostKey = "SHA256:" + Key43}},
        {"Heartbeat",
         {.Name = "Beat",
          .Kind = "heartbeat",
          .Schedule = RawJson(R"({"every":"day","at":"02:00"})"),
          .GraceMinutes = 30,
          .TimeZone = "Europe/London",
          .Token = "beat-token"}},
        {"Host",
         {.Name = "Box",
          .Kind = "host",
          .Host = "box.example.com",
          .GraceMinutes = 15,
          .TokenHash = Hash,
          .Services = TextList{"Spooler"},
          .Processes = TextList{"nginx", "php"},
          .CpuWarning = 70,
          .CpuCritical = 80,
          .MemoryWarning = 60,
          .MemoryCritical = 90,
          .DiskWarning = 25,
          .DiskCritical = 10}},
        {"Blacklist",
         {.Name = "Mx",
          .Kind = "blacklist",
          .Domain = "example.com",
          .IntervalSeconds = 7200,
          .TimeoutSeconds = 90,
          .Resolver = "10.0.0.2",
          .Lists = TextList{"Spamhaus ZEN", "zen.example.org"},
          .MailRecords = false,
          .DkimSelectors = TextList{"selector1"}}},
        {"Snmp",
         {.Name = "Switch",
          .Kind = "snmp",
          .Host = "sw",
          .Port = 1161,
          .User = "ops",
          .Version = "3",
          .Auth = "md5",
          .Privacy = "des",
          .Interfaces = TextList{"eth0"},
          .Values =
              std::vector<std::optional<OndrelProjectValue>>{
                  OndrelProjectValue{
                      .Name = "Battery", .Oid = "1.3.6.1.1", .Warning = 20, .Critical = 10, .Below = true},
                  OndrelProjectValue{.Name = "Temp", .Oid = "1.3.6.1.2", .Critical = 70.5}}}},
        {"Azure",
         {.Name = "Bus",
          .Kind = "azure",
          .Resource = Queue,
          .SignIn = "managedIdentity",
          .ClientId = "8f0c2b7e-4d1a-4c5e-9b3f-2a6d7e8f9a0b",
          .DepthWarning = 10,
          .DepthCritical = 20,
          .DeadLetterWarning = 1,
          .DeadLetterCritical = 2}},
        {"Aws",
         {.Name = "Fn",
          .Kind = "aws",
          .Resource = "arn:aws:lambda:eu-west-1:123456789012:function:f",
          .Profile = "dev",
          .ErrorsWarning = 1,
          .ErrorsCritical = 5}},
    }),
    [](const auto& round) { return round.param.first; });

TEST(MonitorRecordWriterTest, AValueTheKindDoesNotTakeIsGoneAfterASave) {
    const OndrelMonitor ping = Read({.Name = "Box", .Kind = "ping", .Host = "server", .Port = 7, .Keyword = "x"});
    ASSERT_EQ(ping.Keyword, "x");
    const OndrelMonitor saved = Read(OndrelProjectReader::ToFile(ping));
    EXPECT_FALSE(saved.Keyword);
    EXPECT_EQ(saved.Port, 0);
}

TEST(MonitorRecordWriterTest, ListsAreCopiedIntoTheRecord) {
    const OndrelMonitor box = Read({.Name = "Box", .Kind = "host", .TokenHash = Hash, .Services = TextList{"a", "b"}});
    const OndrelProjectMonitor record = OndrelProjectReader::ToFile(box);
    ASSERT_TRUE(record.Services);
    EXPECT_EQ(*record.Services, (TextList{"a", "b"}));
}

}  // namespace
}  // namespace wrenhold::ondrel
