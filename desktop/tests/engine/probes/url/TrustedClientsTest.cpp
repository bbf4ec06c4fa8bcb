#include "engine/probes/url/TrustedClients.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace wrenhold::ondrel {
namespace {

class TrustedClientsTest : public ::testing::Test {
protected:
    static CertificateEndpoint Server(std::uint16_t port) { return CertificateEndpoint{"localhost", port}; }

    CertificateLog log_;
    TrustedClients clients_{[] { return core::http::HttpClientOptions{}; }, log_, 2};
};

TEST_F(TrustedClientsTest, EachServerHasOneClientWhateverTheCaseOfItsName) {
    const std::shared_ptr<TrustedClient> client = clients_.For(Server(1));

    EXPECT_EQ(clients_.For(CertificateEndpoint{"LocalHost", 1}), client);
    EXPECT_NE(clients_.For(Server(2)), client);
    EXPECT_NE(clients_.For(CertificateEndpoint{"other.localhost", 1}), client);
}

TEST_F(TrustedClientsTest, TheLeastRecentlyUsedClientThatNoCheckHoldsGoesBeyondTheBound) {
    (void)clients_.For(Server(1));
    (void)clients_.For(Server(2));
    (void)clients_.For(Server(1));
    const TrustedClient* second = clients_.For(Server(2)).get();
    (void)clients_.For(Server(3));

    EXPECT_EQ(clients_.Count(), 2u);
    // Server 1 was used least recently and went; server 2 kept its client.
    EXPECT_EQ(clients_.For(Server(2)).get(), second);
}

TEST_F(TrustedClientsTest, ClientsThatChecksHoldAreKeptBeyondTheBound) {
    std::vector<std::shared_ptr<TrustedClient>> held;
    for (std::uint16_t port = 1; port <= 4; ++port) {
        held.push_back(clients_.For(Server(port)));
    }
    EXPECT_EQ(clients_.Count(), 4u);
    for (std::uint16_t port = 1; port <= 4; ++port) {
        EXPECT_EQ(clients_.For(Server(port)), held[port - 1]);
    }

    held.clear();
    (void)clients_.For(Server(5));
    EXPECT_EQ(clients_.Count(), 2u);
}

}  // namespace
}  // namespace wrenhold::ondrel
