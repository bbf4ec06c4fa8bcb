#include "engine/probes/domain/DomainProbe.h"

#include "core/json/JsonText.h"

#include <boost/json/value.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono;

boost::json::value Json(const std::string& text) { return core::ParseJson(text, core::JsonReadOptions{}); }

const system_clock::time_point March1At4 = sys_days(2026y / March / 1) + 4h;

TEST(RdapRecordTest, ExpiryIsTheFirstExpirationEventWhoseDateReads) {
    const auto root = Json(R"({"events": [
        {"eventAction": "registration", "eventDate": "1999-01-01T00:00:00Z"},
        {"eventAction": "last changed", "eventDate": "2025-06-01T00:00:00Z"},
        {"eventAction": "EXPIRATION", "eventDate": "some day"},
        {"eventAction": "expiration"},
        {"eventAction": 7, "eventDate": "2027-01-01T00:00:00Z"},
        "not an event",
        {"eventAction": "Expiration", "eventDate": "2026-03-01T04:00:00Z"},
        {"eventAction": "expiration", "eventDate": "2030-01-01T00:00:00Z"}]})");

    EXPECT_EQ(DomainProbe::Event(root, "expiration"), March1At4);
    EXPECT_EQ(DomainProbe::Event(root, "registration"), sys_days(1999y / January / 1));
    EXPECT_EQ(DomainProbe::Event(root, "transfer"), std::nullopt);
}

TEST(RdapRecordTest, NoEventsArrayGivesNoExpiry) {
    EXPECT_EQ(DomainProbe::Event(Json(R"({"ldhName": "example.com"})"), "expiration"), std::nullopt);
    EXPECT_EQ(DomainProbe::Event(Json(R"({"events": {"eventAction": "expiration"}})"), "expiration"), std::nullopt);
    EXPECT_EQ(DomainProbe::Event(Json(R"([{"eventAction": "expiration"}])"), "expiration"), std::nullopt);
}

struct RegistrarCase {
    const char* Name;
    std::string Entities;
    std::optional<std::string> Registrar;
};

void PrintTo(const RegistrarCase& c, std::ostream* out) { *out << c.Name; }

class RdapRegistrarTest : public ::testing::TestWithParam<RegistrarCase> {};

TEST_P(RdapRegistrarTest, NamesTheRegistrar) {
    const auto root = Json(R"({"entities": )" + GetParam().Entities + "}");
    EXPECT_EQ(DomainProbe::Registrar(root), GetParam().Registrar);
}

INSTANTIATE_TEST_SUITE_P(
    Entities, RdapRegistrarTest,
    ::testing::Values(
        RegistrarCase{"FormattedNameAfterVersion",
                      R"([{"roles": ["registrar"], "handle": "292",
                           "vcardArray": ["vcard", [["version", {}, "text", "4.0"],
                                                    ["fn", {}, "text", "Example Registrar, Inc."]]]}])",
                      "Example Registrar, Inc."},
        RegistrarCase{"HandleWithoutFormattedName",
                      R"([{"roles": ["registrar"], "handle": "292",
                           "vcardArray": ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text"]]]}])",
                      "292"},
        RegistrarCase{"OtherRolesAreNeverTheRegistrar",
                      R"([{"roles": ["technical", "administrative"], "handle": "T1"},
                          {"roles": ["Registrar"], "handle": "R0"},
                          {"roles": ["registrant", "registrar"], "handle": "R1"}])",
                      "R1"},
        RegistrarCase{"RegistrarWithoutAnyNameIsPassedOver",
                      R"([{"roles": ["registrar"], "vcardArray": ["vcard"]}, {"roles": ["registrar"], "handle": "R2"}])",
                      "R2"},
        RegistrarCase{"NoRegistrar", R"([{"roles": ["abuse"], "handle": "A1"}])", std::nullopt},
        RegistrarCase{"EntitiesNotAnArray", R"({"roles": ["registrar"], "handle": "R3"})", std::nullopt}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(RdapRecordTest, StatusesAreTheTextsOfTheStatusArray) {
    EXPECT_EQ(DomainProbe::Statuses(Json(R"({"status": ["client transfer prohibited", 3, null, "active"]})")),
              (std::vector<std::string>{"client transfer prohibited", "active"}));
    EXPECT_TRUE(DomainProbe::Statuses(Json(R"({"status": "active"})")).empty());
    EXPECT_TRUE(DomainProbe::Statuses(Json(R"({})")).empty());
}

}  // namespace
}  // namespace wrenhold::ondrel
