#pragma once

#include <gtest/gtest.h>

#include <string>

namespace wrenhold::ondrel::testing {

// The DNS server that desktop/tests/peers/dns-peer starts before the tests (the CTest fixture
// EnginePeers) with the zones of desktop/tests/peers/dns-zones, in the folder "dns" of the one that
// WRENHOLD_ENGINE_PEERS names.
class DnsPeer {
public:
    DnsPeer();

    // Empty when the server runs; otherwise why it does not.
    [[nodiscard]] const std::string& Unavailable() const noexcept { return unavailable_; }
    // The server as a resolver's text: "127.0.0.1:" and its port.
    [[nodiscard]] const std::string& Resolver() const noexcept { return resolver_; }

private:
    std::string unavailable_;
    std::string resolver_;
};

// Tests that ask the DNS server; each says "skipped" with the reason when it does not run.
class DnsPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!peer_.Unavailable().empty()) GTEST_SKIP() << "skipped: " << peer_.Unavailable();
    }

    DnsPeer peer_;
};

}  // namespace wrenhold::ondrel::testing
