#pragma once

#include <optional>
#include <string>

#include "engine/probes/snmp/SnmpProtocols.h"

namespace wrenhold::ondrel {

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
