#pragma once

#include <string_view>

namespace wrenhold::testing {

// A self-signed EC certificate for "listener.test", as a listener's PEM file holds it, and its SHA-256
// fingerprint as `openssl x509 -noout -fingerprint -sha256` prints it.
inline constexpr std::string_view ListenerPem = R"(-----BEGIN CERTIFICATE-----
MIIBhTCCASugAwIBAgIUdIh+dShht5GX/NwmOaFa6uBBsd4wCgYIKoZIzj0EAwIw
GDEWMBQGA1UEAwwNbGlzdGVuZXIudGVzdDAeFw0yNjEyMTcxMDM4NTlaFw0zNjEy
MTQxMDM4NTlaMBgxFjAUBgNVBAMMDWxpc3RlbmVyLnRlc3QwWTATBgcqhkjOPQIB
BggqhkjOPQMBBwNCAAS3ZuNgJERAIxbq2H/B6oHetG2x5JlNySgUADqyrEjpDwBw
Pm5y6GwenBDvGFvaDSnWIq7WCRzpH5aumAd2LUNuo1MwUTAdBgNVHQ4EFgQUog91
Kdo4/jgitswjwxDHwl7/8TUwHwYDVR0jBBgwFoAUog91Kdo4/jgitswjwxDHwl7/
8TUwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiEA++cnWVN3f3Dh
77ftQNQOtEe8gAWPHbocdNIlRjgtktYCIEsPgLUVAc/VDRgcF31bjJXtLNiKg3VP
jPP12lVwaECh
-----END CERTIFICATE-----
)";
inline constexpr std::string_view ListenerFingerprint =
    "F7:33:D2:C6:C9:E5:04:A7:F2:56:75:53:A2:E6:B0:DE:4A:46:13:27:AA:F2:EE:89:A2:6B:69:3F:F5:9B:A8:D6";

}  // namespace wrenhold::testing
