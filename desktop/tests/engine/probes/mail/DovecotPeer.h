#pragma once

#include "core/http/TestCertificates.h"
#include "support/TempFolder.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace wrenhold::ondrel::testing {

// A dovecot IMAP and POP3 server on high ports of 127.0.0.1, run from a folder of its own with the
// given certificate, whose one user "probe" signs in with the password "secret". Started by the
// constructor, which waits until it answers, and stopped by the destructor. Needs root and the
// dovecot-imapd and dovecot-pop3d packages; Available() says whether it runs and, if not, why.
class DovecotPeer {
public:
    explicit DovecotPeer(const core::http::testing::TestIdentity& identity);
    DovecotPeer(const DovecotPeer&) = delete;
    DovecotPeer& operator=(const DovecotPeer&) = delete;
    ~DovecotPeer();

    // Empty when the server runs; otherwise why it does not.
    [[nodiscard]] const std::string& Unavailable() const noexcept { return unavailable_; }

    std::uint16_t Imap = 0;
    std::uint16_t Imaps = 0;
    std::uint16_t Pop3 = 0;
    std::uint16_t Pop3s = 0;

private:
    [[nodiscard]] std::string Start();

    const core::http::testing::TestIdentity& identity_;
    wrenhold::testing::TempFolder folder_;
    pid_t pid_ = -1;
    std::string unavailable_;
};

}  // namespace wrenhold::ondrel::testing
