#pragma once

#include "core/http/TestCertificates.h"

#include <cstdint>
#include <memory>

namespace wrenhold::testing {

// A TDS server on 127.0.0.1 inside the test process, on a thread of its own, that does what a SQL
// Server requiring encryption does up to the login: it answers PRELOGIN saying encryption is
// required, runs the TLS handshake inside PRELOGIN packets with the certificate it is given, and
// then reads the first packet inside TLS, which a client sends as its LOGIN7. It records whether a
// LOGIN7 ever arrived, and closes the connection there, so the client's login fails.
class FakeTdsServer {
public:
    explicit FakeTdsServer(const core::http::testing::TestIdentity& certificate);
    FakeTdsServer(const FakeTdsServer&) = delete;
    FakeTdsServer& operator=(const FakeTdsServer&) = delete;
    ~FakeTdsServer();

    [[nodiscard]] std::uint16_t Port() const;
    // How many PRELOGIN packets opened a connection, and how many LOGIN7 packets arrived inside TLS.
    [[nodiscard]] int Prelogins() const noexcept;
    [[nodiscard]] int Logins() const noexcept;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace wrenhold::testing
