#pragma once

#include "support/TempFolder.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace wrenhold::ondrel::testing {

// net-snmp's agent on a free UDP port of 127.0.0.1, run from a folder of its own. It answers the
// v2c community "public" and these v3 users, whose sign-in password is "authpass123" and privacy
// password "privpass123": "shaaes" (SHA-1 and AES), "md5des" (MD5 and DES), "sha256aes" (SHA-256
// and AES), "sha512des" (SHA-512 and DES), "shaonly" (SHA-1, nothing private) and "plain"
// (unsigned); "samepass" (SHA-1 and AES) keeps "authpass123" private too. Its sysName.0 is
// "snmp-peer", its sysLocation.0 "42.5" and its sysServices.0 72. Started by the constructor, which
// waits until it answers, and stopped by the destructor. Unavailable() says why it does not run.
class SnmpdPeer {
public:
    SnmpdPeer();
    SnmpdPeer(const SnmpdPeer&) = delete;
    SnmpdPeer& operator=(const SnmpdPeer&) = delete;
    ~SnmpdPeer();

    // Empty when the agent runs; otherwise why it does not.
    [[nodiscard]] const std::string& Unavailable() const noexcept { return unavailable_; }

    std::uint16_t Port = 0;

private:
    [[nodiscard]] std::string Start();

    wrenhold::testing::TempFolder folder_;
    pid_t pid_ = -1;
    std::string unavailable_;
};

}  // namespace wrenhold::ondrel::testing
