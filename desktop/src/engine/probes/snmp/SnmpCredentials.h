#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/probes/snmp/SnmpProtocols.h"

namespace wrenhold::ondrel {

// The community a v2c monitor signs in with when none is saved for it, unless the prober is given
// another. A setting rather than a secret: it is the same for every copy of the program, and the
// "Signs in" detail of a check that uses it names it.
inline constexpr std::string_view DefaultCommunity = "vintor";

// How to sign in to one device. A v2c record uses only Community; a v3 record uses the user, the
// protocols and their passwords.
struct SnmpCredentials {
    bool V3 = false;
    std::string Community;
    std::string User;
    SnmpAuth Auth = SnmpAuth::None;
    std::optional<std::string> AuthPassword;
    SnmpPrivacy Privacy = SnmpPrivacy::None;
    std::optional<std::string> PrivacyPassword;

    friend bool operator==(const SnmpCredentials&, const SnmpCredentials&) = default;
};

}  // namespace wrenhold::ondrel
