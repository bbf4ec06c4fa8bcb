#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/text/Regex.h"
#include "core/text/Text.h"
#include "engine/project/MonitorRecordReading.h"
#include "monitor/HealthRules.h"

// An snmp monitor's settings: its SNMP version with the v3 sign-in protocols, the values it reads
// with their limits, and the interfaces it watches.
namespace wrenhold::ondrel::reading {
namespace {

constexpr std::array<std::pair<std::string_view, SnmpAuth>, 7> AuthWords{{
    {"none", SnmpAuth::None},
    {"md5", SnmpAuth::Md5},
    {"sha", SnmpAuth::Sha},
    {"sha1", SnmpAuth::Sha},
    {"sha256", SnmpAuth::Sha256},
    {"sha384", SnmpAuth::Sha384},
    {"sha512", SnmpAuth::Sha512},
}};

constexpr std::array<std::pair<std::string_view, SnmpPrivacy>, 4> PrivacyWords{{
    {"none", SnmpPrivacy::None},
    {"des", SnmpPrivacy::Des},
    {"aes", SnmpPrivacy::Aes},
    {"aes128", SnmpPrivacy::Aes},
}};

constexpr std::size_t MostValues = 20;

// The word trimmed and lower-cased, or the default when the key is absent.
std::string Word(const std::optional<std::string>& value, std::string_view absent) {
    return text::ToLower(text::Trim(value ? std::string_view(*value) : absent));
}

template <typename T, std::size_t N>
std::optional<T> Lookup(const std::array<std::pair<std::string_view, T>, N>& words, std::string_view word) {
    const auto found = std::find_if(words.begin(), words.end(), [&](const auto& entry) { return entry.first == word; });
    if (found == words.end()) return std::nullopt;
    return found->second;
}

// Dotted decimal starting with 0, 1 or 2, as the SNMP client sends it.
const text::Regex& ObjectIdentifier() {
    static const text::Regex pattern(R"(^[0-2](\.[0-9]+)+$)");
    return pattern;
}

void ReadVersion3(const MonitorRecord& record, OndrelMonitor& monitor) {
    const OndrelProjectMonitor& file = record.File;
    if (!monitor.User) record.FailNamed(" speaks SNMP v3, so it needs a \"user\" to sign in as.");

    const std::string auth = Word(file.Auth, "sha");
    if (auth == "sha224")
        record.Fail("auth for " + record.Name + " is sha224, which is not offered. Set the device to sha256.");
    const auto authValue = Lookup(AuthWords, auth);
    if (!authValue) record.Fail("auth for " + record.Name + " must be md5, sha, sha256, sha384, sha512 or none.");

    const std::string privacy = Word(file.Privacy, *authValue == SnmpAuth::None ? "none" : "aes");
    if (privacy == "aes192" || privacy == "aes256")
        record.Fail("privacy for " + record.Name + " is " + *file.Privacy +
                    ", which devices make in ways of their own, so it is not offered. Set the device to aes, which is "
                    "AES-128.");
    const auto privacyValue = Lookup(PrivacyWords, privacy);
    if (!privacyValue) record.Fail("privacy for " + record.Name + " must be aes, des or none.");

    if (*authValue == SnmpAuth::None && *privacyValue != SnmpPrivacy::None)
        record.FailNamed(
            " keeps its requests private with no sign-in, which SNMP v3 does not allow. Give it an \"auth\".");
    monitor.SnmpV3 = true;
    monitor.Auth = *authValue;
    monitor.Privacy = *privacyValue;
}

DeviceValue ReadValue(const MonitorRecord& record, const std::optional<OndrelProjectValue>& value) {
    const std::string missing =
        "each of " + record.Name + "'s \"values\" needs a \"name\" and an \"oid\", such as 1.3.6.1.2.1.33.1.2.4.0.";
    if (!value || text::IsBlank(value->Name) || text::IsBlank(value->Oid)) record.Fail(missing);

    std::string_view oid = text::Trim(*value->Oid);
    while (oid.starts_with('.')) oid.remove_prefix(1);
    if (!ObjectIdentifier().IsWholeMatch(oid)) record.Fail(missing);

    const std::string name(text::Trim(*value->Name));
    const bool below = value->Below.value_or(false);
    if (value->Warning && value->Critical) {
        const bool inOrder = below ? *value->Warning >= *value->Critical : *value->Warning <= *value->Critical;
        if (!inOrder)
            record.Fail(name + " on " + record.Name + " has its warning " + (below ? "under" : "over") +
                        " its critical. With \"below\" the value must stay over both, so the warning is the higher.");
    }
    return DeviceValue{name, std::string(oid), value->Warning, value->Critical, below};
}

std::vector<DeviceValue> ReadValues(const MonitorRecord& record) {
    std::vector<DeviceValue> values;
    if (!record.File.Values) return values;
    for (const auto& value : *record.File.Values) values.push_back(ReadValue(record, value));

    if (values.size() > MostValues)
        record.FailNamed(" reads " + monitor::HealthRules::Plural(static_cast<std::int32_t>(values.size()), "value") +
                         ", and an snmp monitor reads " + std::to_string(MostValues) + " at most.");
    for (auto value = values.begin(); value != values.end(); ++value) {
        const bool twice = std::any_of(value + 1, values.end(), [&](const DeviceValue& other) {
            return text::EqualsIgnoreCase(other.Name, value->Name);
        });
        if (twice) record.FailNamed(" reads two values named " + value->Name + ".");
    }
    return values;
}

}  // namespace

void ReadSnmp(const MonitorRecord& record, OndrelMonitor& monitor) {
    const OndrelProjectMonitor& file = record.File;
    if (record.Kind != OndrelKind::Snmp) {
        if (file.Version || file.Auth || file.Privacy || file.Interfaces || file.Values)
            record.FailNamed(
                " has \"version\", \"auth\", \"privacy\", \"interfaces\" or \"values\", which are for an snmp "
                "monitor.");
        return;
    }

    const std::string version = Word(file.Version, "2c");
    if (version == "1" || version == "v1")
        record.FailNamed(
            " asks for SNMP v1, which is not offered. Use \"2c\", which every device that speaks v1 speaks too, or "
            "\"3\".");
    if (version == "3" || version == "v3") {
        ReadVersion3(record, monitor);
    } else if (version == "2" || version == "2c" || version == "v2c") {
        if (monitor.User || file.Auth || file.Privacy)
            record.FailNamed(
                " speaks SNMP v2c, which signs in with a community, so it takes no \"user\", \"auth\" or "
                "\"privacy\". Keep the community with: wrenhold ondrel password --monitor " +
                text::ShellWordAs(text::ShellStyle::DoubleQuoted, record.Name));
    } else {
        record.Fail("version for " + record.Name + " must be \"2c\" or \"3\".");
    }

    monitor.Values = ReadValues(record);
    monitor.Interfaces = Names(file.Interfaces, "interfaces", record);
}

}  // namespace wrenhold::ondrel::reading
