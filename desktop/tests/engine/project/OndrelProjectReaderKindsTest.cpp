#include "engine/project/OndrelProjectReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/project/MonitorReaderTesting.h"

// Records are written with designated initializers that name only the keys a case gives; every
// other key is meant to stay null, as in a file that leaves it out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The settings of hosts, blacklists, snmp devices, azure and aws resources and sftp servers.
namespace wrenhold::ondrel {
namespace {

using namespace testing_support;
using core::TextList;
using K = OndrelKind;
using Values = std::vector<std::optional<OndrelProjectValue>>;

const std::string Hash = "sha256:" + std::string(64, 'a');
const std::string VirtualMachine = "/subscriptions/1/resourceGroups/g/providers/Microsoft.Compute/virtualMachines/vm";
const std::string Queue =
    "/subscriptions/1/resourceGroups/g/providers/Microsoft.ServiceBus/namespaces/bus/queues/orders";
const std::string Lambda = "arn:aws:lambda:eu-west-1:123456789012:function:resize";
const std::string Sqs = "arn:aws:sqs:eu-west-1:123456789012:orders";
const std::string Guid = "8f0c2b7e-4d1a-4c5e-9b3f-2a6d7e8f9a0b";
const std::string Key43 = "exJSH/4j0o6QZY3KrtJEoWHuAaMs0DxoNIqcFBz5uM4";

// An snmp v3 record with a user, so that its values and words are what is tested.
OndrelProjectMonitor V3(std::optional<std::string> auth, std::optional<std::string> privacy) {
    return {.Name = "Switch",
            .Kind = "snmp",
            .Host = "sw",
            .User = "ops",
            .Version = "3",
            .Auth = std::move(auth),
            .Privacy = std::move(privacy)};
}

OndrelProjectMonitor Switch(Values values) {
    return {.Name = "Switch", .Kind = "snmp", .Host = "sw", .Values = std::move(values)};
}

OndrelProjectValue Value(std::string name, std::string oid) { return {.Name = std::move(name), .Oid = std::move(oid)}; }

Values Numbered(int count) {
    Values values;
    for (int i = 1; i <= count; ++i)
        values.emplace_back(Value("v" + std::to_string(i), "1.3.6.1." + std::to_string(i)));
    return values;
}

class RefusedKindRecord : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedKindRecord, IsRefusedWithItsProblem) { EXPECT_EQ(ProblemOf(GetParam().Record), GetParam().Problem); }

const std::string HostKeysText =
    R"(Box has "tokenHash", "services", "processes" or a CPU, memory or disk limit, which are for a host.)";
const std::string TokenHashText =
    R"(Box needs a "tokenHash", the hash of the token its agent reports with, as sha256:<64 hex digits>. Make a token and its hash with: wrenhold ondrel host token)";

INSTANTIATE_TEST_SUITE_P(
    Hosts, RefusedKindRecord,
    testing::ValuesIn(std::vector<Refusal>{
        {"EmptyServicesOnPing",
         {.Name = "Box", .Kind = "ping", .Host = "server", .Services = TextList{}},
         HostKeysText},
        {"CpuLimitOnPing", {.Name = "Box", .Kind = "ping", .Host = "server", .CpuWarning = 50}, HostKeysText},
        {"TokenHashOnPing", {.Name = "Box", .Kind = "ping", .Host = "server", .TokenHash = ""}, HostKeysText},
        {"NoTokenHash", {.Name = "Box", .Kind = "host"}, TokenHashText},
        {"TokenHashOf63",
         {.Name = "Box", .Kind = "host", .TokenHash = "sha256:" + std::string(63, 'a')},
         TokenHashText},
        {"TokenHashOfSha1",
         {.Name = "Box", .Kind = "host", .TokenHash = "sha1:" + std::string(64, 'a')},
         TokenHashText},
        {"EmptyService",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .Services = TextList{"W32Time", ""}},
         "services for Box has an empty name."},
        {"NullProcess",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .Processes = TextList{std::nullopt}},
         "processes for Box has an empty name."},
        {"CpuWarningZero",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .CpuWarning = 0},
         "cpuWarning for Box must be from 1 to 100, a percentage."},
        {"DiskCritical101",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .DiskCritical = 101},
         "diskCritical for Box must be from 1 to 100, a percentage."},
        {"LimitsTestedInOrder",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .MemoryWarning = 0, .DiskWarning = 0},
         "memoryWarning for Box must be from 1 to 100, a percentage."},
        {"CpuWarningAboveCritical",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .CpuWarning = 96},
         "cpuWarning and memoryWarning for Box must not be above cpuCritical and memoryCritical."},
        {"MemoryCriticalBelowWarning",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .MemoryCritical = 80},
         "cpuWarning and memoryWarning for Box must not be above cpuCritical and memoryCritical."},
        {"DiskWarningBelowCritical",
         {.Name = "Box", .Kind = "host", .TokenHash = Hash, .DiskWarning = 5, .DiskCritical = 15},
         "diskWarning for Box is the free space at which it is a warning, so it must not be below diskCritical."},
    }),
    CaseName<Refusal>);

INSTANTIATE_TEST_SUITE_P(
    Blacklists, RefusedKindRecord,
    testing::ValuesIn(std::vector<Refusal>{
        {"MailRecordsOnPing",
         {.Name = "Box", .Kind = "ping", .Host = "server", .MailRecords = false},
         R"(Box has "lists", "mailRecords" or "dkimSelectors", which are for a blacklist.)"},
        {"MailRecordsOfAnAddress",
         {.Name = "Mx", .Kind = "blacklist", .Host = "192.0.2.25", .MailRecords = true},
         R"(Mx looks up an address, so it has no mail records; "mailRecords" and "dkimSelectors" are for a domain.)"},
        {"SelectorsOfAnAddress",
         {.Name = "Mx", .Kind = "blacklist", .Host = "192.0.2.25", .DkimSelectors = TextList{}},
         R"(Mx looks up an address, so it has no mail records; "mailRecords" and "dkimSelectors" are for a domain.)"},
        {"UncuratedListWithSpace",
         {.Name = "Mx", .Kind = "blacklist", .Host = "192.0.2.25", .Lists = TextList{"My List"}},
         "lists for Mx are the curated lists' names, such as Spamhaus ZEN, or zones, such as bl.spamcop.net. wrenhold "
         "ondrel blacklist lists shows them."},
        {"EmptyList",
         {.Name = "Mx", .Kind = "blacklist", .Host = "192.0.2.25", .Lists = TextList{" "}},
         "lists for Mx has an empty name."},
        {"SelectorWithSlash",
         {.Name = "Mx", .Kind = "blacklist", .Domain = "example.com", .DkimSelectors = TextList{"a/b"}},
         "dkimSelectors for Mx are names, such as google or selector1, as in selector1._domainkey."},
        {"SelectorWithSpace",
         {.Name = "Mx", .Kind = "blacklist", .Domain = "example.com", .DkimSelectors = TextList{"a b"}},
         "dkimSelectors for Mx are names, such as google or selector1, as in selector1._domainkey."},
    }),
    CaseName<Refusal>);

const std::string CommunityText =
    R"(Switch speaks SNMP v2c, which signs in with a community, so it takes no "user", "auth" or "privacy". Keep the community with: wrenhold ondrel password --monitor "Switch")";
const std::string ValueText =
    R"(each of Switch's "values" needs a "name" and an "oid", such as 1.3.6.1.2.1.33.1.2.4.0.)";

INSTANTIATE_TEST_SUITE_P(
    Snmp, RefusedKindRecord,
    testing::ValuesIn(std::vector<Refusal>{
        {"VersionOnPing",
         {.Name = "Box", .Kind = "ping", .Host = "server", .Version = "2c"},
         R"(Box has "version", "auth", "privacy", "interfaces" or "values", which are for an snmp monitor.)"},
        {"ValuesOnPing",
         {.Name = "Box", .Kind = "ping", .Host = "server", .Values = Values{}},
         R"(Box has "version", "auth", "privacy", "interfaces" or "values", which are for an snmp monitor.)"},
        {"VersionOne",
         {.Name = "Switch", .Kind = "snmp", .Host = "sw", .Version = " V1 "},
         R"(Switch asks for SNMP v1, which is not offered. Use "2c", which every device that speaks v1 speaks too, or "3".)"},
        {"VersionFour",
         {.Name = "Switch", .Kind = "snmp", .Host = "sw", .Version = "4"},
         R"(version for Switch must be "2c" or "3".)"},
        {"V3WithoutUser",
         {.Name = "Switch", .Kind = "snmp", .Host = "sw", .Version = "v3"},
         R"(Switch speaks SNMP v3, so it needs a "user" to sign in as.)"},
        {"AuthSha224", V3("SHA224", std::nullopt),
         "auth for Switch is sha224, which is not offered. Set the device to sha256."},
        {"AuthUnknown", V3("sha-1", std::nullopt), "auth for Switch must be md5, sha, sha256, sha384, sha512 or none."},
        {"PrivacyAes256", V3(std::nullopt, " AES256 "),
         "privacy for Switch is  AES256 , which devices make in ways of their own, so it is not offered. Set the "
         "device to aes, which is AES-128."},
        {"PrivacyUnknown", V3(std::nullopt, "aes-256"), "privacy for Switch must be aes, des or none."},
        {"PrivacyWithoutAuth", V3("none", "des"),
         R"(Switch keeps its requests private with no sign-in, which SNMP v3 does not allow. Give it an "auth".)"},
        {"V2cWithUser", {.Name = "Switch", .Kind = "snmp", .Host = "sw", .User = "ops"}, CommunityText},
        {"V2cWithAuth",
         {.Name = "Switch", .Kind = "snmp", .Host = "sw", .Version = "2", .Auth = "none"},
         CommunityText},
        {"V2cWithPrivacyQuotesOddNameForTheShell",
         {.Name = "Bob's $switch", .Kind = "snmp", .Host = "sw", .Privacy = "none"},
         R"(Bob's $switch speaks SNMP v2c, which signs in with a community, so it takes no "user", "auth" or "privacy". Keep the community with: wrenhold ondrel password --monitor 'Bob'\''s $switch')"},
        {"V2cWithUserNamesAPlainNameBetweenDoubleQuotes",
         {.Name = "Core switch #2 (Bob's)", .Kind = "snmp", .Host = "sw", .User = "ops"},
         R"text(Core switch #2 (Bob's) speaks SNMP v2c, which signs in with a community, so it takes no "user", "auth" or "privacy". Keep the community with: wrenhold ondrel password --monitor "Core switch #2 (Bob's)")text"},
        {"V2cWithUserQuotesADoubleQuotedNameForTheShell",
         {.Name = R"(The "core" switch)", .Kind = "snmp", .Host = "sw", .User = "ops"},
         R"(The "core" switch speaks SNMP v2c, which signs in with a community, so it takes no "user", "auth" or "privacy". Keep the community with: wrenhold ondrel password --monitor 'The "core" switch')"},
        {"NullValue", Switch(Values{std::nullopt}), ValueText},
        {"ValueWithoutName", Switch(Values{OndrelProjectValue{.Oid = "1.3.6.1"}}), ValueText},
        {"ValueWithBlankOid", Switch(Values{Value("Load", " ")}), ValueText},
        {"OidNotFromTheRoot", Switch(Values{Value("Load", "3.6.1")}), ValueText},
        {"OidByName", Switch(Values{Value("Load", "ifInOctets")}), ValueText},
        {"WarningUnderCriticalWithBelow",
         Switch(Values{
             OndrelProjectValue{.Name = " Battery ", .Oid = "1.3.6.1", .Warning = 5, .Critical = 10, .Below = true}}),
         R"(Battery on Switch has its warning under its critical. With "below" the value must stay over both, so the warning is the higher.)"},
        {"WarningOverCritical",
         Switch(Values{OndrelProjectValue{.Name = "Load", .Oid = "1.3.6.1", .Warning = 10, .Critical = 5}}),
         R"(Load on Switch has its warning over its critical. With "below" the value must stay over both, so the warning is the higher.)"},
        {"TwentyOneValues", Switch(Numbered(21)), "Switch reads 21 values, and an snmp monitor reads 20 at most."},
        {"ValueFaultBeforeCount", Switch([] {
             auto values = Numbered(21);
             values.back().reset();
             return values;
         }()),
         ValueText},
        {"TwoValuesOfOneName",
         Switch(Values{Value(" Load ", "1.3.6.1.1"), Value("Temp", "1.3.6.1.2"), Value("load", "1.3.6.1.3")}),
         "Switch reads two values named Load."},
        {"EmptyInterface",
         {.Name = "Switch", .Kind = "snmp", .Host = "sw", .Interfaces = TextList{"eth0", " "}},
         "interfaces for Switch has an empty name."},
    }),
    CaseName<Refusal>);

const std::string CloudKeysText =
    R"(Web has "resource", "signIn", "clientId" or a queue's limits, which are for an azure or aws monitor.)";

INSTANTIATE_TEST_SUITE_P(
    AzureAndAws, RefusedKindRecord,
    testing::ValuesIn(std::vector<Refusal>{
        {"ClientIdOnAws",
         {.Name = "Fn", .Kind = "aws", .Resource = Lambda, .ClientId = Guid},
         R"(Fn has "clientId", which is for an azure monitor.)"},
        {"SignInOnUrl", {.Name = "Web", .Kind = "url", .Url = "https://example.com/", .SignIn = "user"}, CloudKeysText},
        {"ResourceOnUrl", {.Name = "Web", .Kind = "url", .Url = "https://example.com/", .Resource = ""}, CloudKeysText},
        {"QueueLimitOnUrl",
         {.Name = "Web", .Kind = "url", .Url = "https://example.com/", .DeadLetterCritical = 1},
         CloudKeysText},
        {"AzureSignInUnknown",
         {.Name = "Vm", .Kind = "azure", .Resource = VirtualMachine, .SignIn = "system"},
         "signIn for Vm must be user, as whoever is signed in to Wrenhold, or managedIdentity, for a service or a "
         "container on Azure."},
        {"ClientIdWithUserSignIn",
         {.Name = "Vm", .Kind = "azure", .Resource = VirtualMachine, .ClientId = Guid},
         R"(clientId for Vm is a user-assigned managed identity's client id, a GUID, with "signIn": "managedIdentity".)"},
        {"ClientIdNotAGuid",
         {.Name = "Vm", .Kind = "azure", .Resource = VirtualMachine, .SignIn = "managedIdentity", .ClientId = "vm-id"},
         R"(clientId for Vm is a user-assigned managed identity's client id, a GUID, with "signIn": "managedIdentity".)"},
        {"QueueLimitOnVirtualMachine",
         {.Name = "Vm", .Kind = "azure", .Resource = VirtualMachine, .DepthWarning = 1},
         "Vm has a queue's limits, which are for a Service Bus queue."},
        {"DepthWarningAboveCritical",
         {.Name = "Bus", .Kind = "azure", .Resource = Queue, .DepthWarning = 100, .DepthCritical = 50},
         "Bus's queue limits must be 0 or more, each warning no higher than its critical."},
        {"NegativeDeadLetter",
         {.Name = "Bus", .Kind = "azure", .Resource = Queue, .DeadLetterWarning = -1},
         "Bus's queue limits must be 0 or more, each warning no higher than its critical."},
        {"ProfileOnAzure",
         {.Name = "Vm", .Kind = "azure", .Resource = VirtualMachine, .Profile = "dev"},
         R"(Vm has "profile" or a function's error limits, which are for an aws monitor.)"},
        {"ErrorLimitOnPing",
         {.Name = "Box", .Kind = "ping", .Host = "server", .ErrorsWarning = 1},
         R"(Box has "profile" or a function's error limits, which are for an aws monitor.)"},
        {"AwsSignInUnknown",
         {.Name = "Fn", .Kind = "aws", .Resource = Lambda, .SignIn = "role"},
         "signIn for Fn must be user, with the AWS CLI's sign-in, or instanceRole, for a service or a container on "
         "AWS."},
        {"ProfileWithSpace",
         {.Name = "Fn", .Kind = "aws", .Resource = Lambda, .Profile = "my profile"},
         "profile for Fn is an AWS CLI profile's name, with no spaces, for the user's sign-in."},
        {"ProfileWithInstanceRole",
         {.Name = "Fn", .Kind = "aws", .Resource = Lambda, .SignIn = "InstanceRole", .Profile = "dev"},
         "profile for Fn is an AWS CLI profile's name, with no spaces, for the user's sign-in."},
        {"QueueLimitOnLambda",
         {.Name = "Fn", .Kind = "aws", .Resource = Lambda, .DepthCritical = 5},
         "Fn has a queue's limits, which are for an SQS queue."},
        {"ErrorLimitOnSqs",
         {.Name = "Q", .Kind = "aws", .Resource = Sqs, .ErrorsCritical = 5},
         "Q has a function's error limits, which are for a Lambda function."},
        {"ErrorWarningAboveCritical",
         {.Name = "Fn", .Kind = "aws", .Resource = Lambda, .ErrorsWarning = 5, .ErrorsCritical = 1},
         "Fn's limits must be 0 or more, each warning no higher than its critical."},
        {"NegativeSqsDepth",
         {.Name = "Q", .Kind = "aws", .Resource = Sqs, .DepthWarning = -0.5},
         "Q's limits must be 0 or more, each warning no higher than its critical."},
    }),
    CaseName<Refusal>);

const std::string SftpKeysText = R"(Files has "hostKey" or "signIn", which are for an ftp monitor over sftp.)";

INSTANTIATE_TEST_SUITE_P(
    Sftp, RefusedKindRecord,
    testing::ValuesIn(std::vector<Refusal>{
        {"HostKeyOnPing",
         {.Name = "Files", .Kind = "ping", .Host = "files", .HostKey = "SHA256:" + Key43},
         SftpKeysText},
        {"KeySignInOverFtp", {.Name = "Files", .Kind = "ftp", .Host = "files", .SignIn = "key"}, SftpKeysText},
        {"SignInUnknown",
         {.Name = "Files", .Kind = "ftp", .Host = "files", .Protocol = "sftp", .SignIn = "cert"},
         "signIn for Files must be password, the default, or key, a private key kept in the secure store."},
        {"KeyWithoutUser",
         {.Name = "Files", .Kind = "ftp", .Host = "files", .Protocol = "sftp", .SignIn = " KEY "},
         R"(Files signs in with a key, so it needs the "user" the key is for.)"},
        {"HostKeyOfWrongShape",
         {.Name = "Files", .Kind = "ftp", .Host = "files", .Protocol = "sftp", .HostKey = "MD5:" + Key43},
         "hostKey for Files is the server's host key fingerprint, such as SHA256:" + Key43 +
             ", as ssh-keyscan piped to ssh-keygen -lf shows it, or as the check says when it is left out."},
    }),
    CaseName<Refusal>);

class AcceptedKindRecord : public testing::TestWithParam<Acceptance> {};

TEST_P(AcceptedKindRecord, GivesTheWholeMonitor) {
    EXPECT_TRUE(SameValues(Read(GetParam().Record), GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AcceptedKindRecord,
    testing::
        ValuesIn(
            std::vector<Acceptance>{
                {"HostWithNamesAndLimits",
                 {.Name = "Box",
                  .Kind = "host",
                  .TokenHash = " SHA256:" + std::string(64, 'A') + " ",
                  .Services = TextList{"W32Time", "w32time", " Spooler "},
                  .Processes = TextList{"nginx"},
                  .CpuWarning = 95,
                  .CpuCritical = 95,
                  .DiskWarning = 10,
                  .DiskCritical = 10},
                 {.Name = "Box",
                  .Kind = K::Host,
                  .Address = "Box",
                  .GraceMinutes = 3,
                  .TokenHash = Hash,
                  .Services = {"W32Time", "Spooler"},
                  .Processes = {"nginx"},
                  .CpuWarning = 95,
                  .CpuCritical = 95,
                  .DiskWarning = 10,
                  .DiskCritical = 10}},
                {"BlacklistOfAnAddressWithLists",
                 {.Name = "Mx",
                  .Kind = "blacklist",
                  .Host = "192.0.2.25",
                  .Resolver = "10.0.0.2",
                  .Lists = TextList{"spamhaus zen", "zen.example.org", "SPAMHAUS ZEN"}},
                 {.Name = "Mx",
                  .Kind = K::Blacklist,
                  .Address = "192.0.2.25",
                  .IntervalSeconds = 3600,
                  .TimeoutSeconds = 60,
                  .Resolver = "10.0.0.2",
                  .Lists = {"spamhaus zen", "zen.example.org"}}},
                {"BlacklistOfADomainWithMailRecords",
                 {.Name = "Mx",
                  .Kind = "blacklist",
                  .Domain = "example.com",
                  .MailRecords = false,
                  .DkimSelectors = TextList{"google", " selector1 "}},
                 {.Name = "Mx",
                  .Kind = K::Blacklist,
                  .Address = "example.com",
                  .IntervalSeconds = 3600,
                  .TimeoutSeconds = 60,
                  .MailRecords = false,
                  .DkimSelectors = {"google", "selector1"}}},
                {"SnmpV2cByDefault",
                 {.Name = "Switch",
                  .Kind = "snmp",
                  .Host = "sw",
                  .Interfaces = TextList{"eth0", "ETH0", "eth1"},
                  .Values = Values{OndrelProjectValue{.Name = " Uptime ", .Oid = " ..1.3.6.1.2.1.1.3.0 "}}},
                 {.Name = "Switch",
                  .Kind = K::Snmp,
                  .Address = "sw",
                  .Port = 161,
                  .Interfaces = {"eth0", "eth1"},
                  .Values = {DeviceValue{.Name = "Uptime", .Oid = "1.3.6.1.2.1.1.3.0"}}}},
                {"SnmpV3WithItsDefaultProtocols",
                 V3(std::nullopt, std::nullopt),
                 {.Name = "Switch",
                  .Kind = K::Snmp,
                  .Address = "sw",
                  .Port = 161,
                  .User = "ops",
                  .SnmpV3 = true,
                  .Auth = SnmpAuth::Sha,
                  .Privacy = SnmpPrivacy::Aes}},
                {"SnmpV3WithoutAuthHasNoPrivacy",
                 V3("None", std::nullopt),
                 {.Name = "Switch", .Kind = K::Snmp, .Address = "sw", .Port = 161, .User = "ops", .SnmpV3 = true}},
                {"SnmpV3OfSha1AndAes128",
                 V3("sha1", "AES128"),
                 {.Name = "Switch",
                  .Kind = K::Snmp,
                  .Address = "sw",
                  .Port = 161,
                  .User = "ops",
                  .SnmpV3 = true,
                  .Auth = SnmpAuth::Sha,
                  .Privacy = SnmpPrivacy::Aes}},
                {"SnmpV3OfSha512AndDes",
                 V3("sha512", "des"),
                 {.Name = "Switch",
                  .Kind = K::Snmp,
                  .Address = "sw",
                  .Port = 161,
                  .User = "ops",
                  .SnmpV3 = true,
                  .Auth = SnmpAuth::Sha512,
                  .Privacy = SnmpPrivacy::Des}},
                {"SnmpValueLimits",
                 Switch(Values{OndrelProjectValue{
                                   .Name = "Battery", .Oid = "1.3.6.1.1", .Warning = 20, .Critical = 10, .Below = true},
                               OndrelProjectValue{.Name = "Load", .Oid = "1.3.6.1.2", .Warning = 5, .Critical = 5},
                               OndrelProjectValue{.Name = "Temp", .Oid = "1.3.6.1.3", .Critical = 70, .Below = false}}),
                 {.Name = "Switch",
                  .Kind = K::Snmp,
                  .Address = "sw",
                  .Port = 161,
                  .Values = {DeviceValue{"Battery", "1.3.6.1.1", 20, 10, true},
                             DeviceValue{"Load", "1.3.6.1.2", 5, 5, false},
                             DeviceValue{"Temp", "1.3.6.1.3", std::nullopt, 70, false}}}},
                {"TwentySnmpValues",
                 Switch(Numbered(20)),
                 {.Name = "Switch",
                  .Kind = K::Snmp,
                  .Address = "sw",
                  .Port = 161,
                  .Values =
                      [] {
                          std::vector<DeviceValue> values;
                          for (int i = 1; i <= 20; ++i)
                              values.push_back({"v" + std::to_string(i), "1.3.6.1." + std::to_string(i)});
                          return values;
                      }()}},
                {"AzureUserNamedEntra",
                 {.Name = "Vm", .Kind = "azure", .Resource = VirtualMachine, .SignIn = " Entra "},
                 {.Name = "Vm", .Kind = K::Azure, .Address = VirtualMachine}},
                {"AzureQueueWithManagedIdentity",
                 {.Name = "Bus",
                  .Kind = "azure",
                  .Resource = Queue,
                  .SignIn = "MANAGEDIDENTITY",
                  .ClientId = " " + Guid + " ",
                  .DepthWarning = 100,
                  .DepthCritical = 100,
                  .DeadLetterCritical = 0},
                 {.Name = "Bus",
                  .Kind = K::Azure,
                  .Address = Queue,
                  .SignIn = AzureSignIn::ManagedIdentity,
                  .ClientId = Guid,
                  .DepthWarning = 100,
                  .DepthCritical = 100,
                  .DeadLetterCritical = 0}},
                {"AwsLambdaWithProfile",
                 {.Name = "Fn",
                  .Kind = "aws",
                  .Resource = Lambda,
                  .SignIn = "cli",
                  .Profile = " dev ",
                  .ErrorsWarning = 1,
                  .ErrorsCritical = 5},
                 {.Name = "Fn",
                  .Kind = K::Aws,
                  .Address = Lambda,
                  .Profile = "dev",
                  .ErrorsWarning = 1,
                  .ErrorsCritical = 5}},
                {"AwsQueueWithInstanceRole",
                 {.Name = "Q",
                  .Kind = "aws",
                  .Resource = Sqs,
                  .SignIn = "instanceRole",
                  .DepthWarning = 10,
                  .DeadLetterWarning = 1,
                  .DeadLetterCritical = 2},
                 {.Name = "Q",
                  .Kind = K::Aws,
                  .Address = Sqs,
                  .DepthWarning = 10,
                  .DeadLetterWarning = 1,
                  .DeadLetterCritical = 2,
                  .AwsSignIn = AwsSignIn::InstanceRole}},
                {"SftpWithKeyAndHostKey",
                 {.Name = "Files",
                  .Kind = "ftp",
                  .Host = "files",
                  .Protocol = "sftp",
                  .User = "deploy",
                  .SignIn = "key",
                  .HostKey = " sha256:" + Key43 + "= "},
                 {.Name = "Files",
                  .Kind = K::Ftp,
                  .Address = "files",
                  .Port = 22,
                  .Protocol = "sftp",
                  .User = "deploy",
                  .SshKey = true,
                  .HostKey = "SHA256:" + Key43}},
                {"SftpHostKeyWithoutPrefix",
                 {.Name = "Files",
                  .Kind = "ftp",
                  .Host = "files",
                  .Protocol = "sftp",
                  .SignIn = "Password",
                  .HostKey = Key43},
                 {.Name = "Files",
                  .Kind = K::Ftp,
                  .Address = "files",
                  .Port = 22,
                  .Protocol = "sftp",
                  .HostKey = "SHA256:" + Key43}},
                {"BlankHostKeyOnPingIsNone",
                 {.Name = "Box", .Kind = "ping", .Host = "server", .HostKey = " "},
                 {.Name = "Box", .Kind = K::Ping, .Address = "server"}},
            }),
    CaseName<Acceptance>);

}  // namespace
}  // namespace wrenhold::ondrel
