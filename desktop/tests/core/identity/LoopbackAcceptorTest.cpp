#include "core/identity/LoopbackAcceptor.h"

#include "core/runtime/Runtime.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wrenhold::core::identity {
namespace {

using boost::asio::ip::tcp;

bool ClosedOnExec(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

const boost::asio::ip::address Ipv4 = boost::asio::ip::address_v4::loopback();
const boost::asio::ip::address Ipv6 = boost::asio::ip::address_v6::loopback();

// A socket of the test's own that holds a port the system picks on one address.
tcp::acceptor TakePort(boost::asio::io_context& io, const boost::asio::ip::address& address) {
    tcp::acceptor taken(io);
    const tcp::endpoint endpoint(address, 0);
    taken.open(endpoint.protocol());
    taken.bind(endpoint);
    taken.listen();
    return taken;
}

TEST(LoopbackAcceptorTest, ListensOnOnePortOfBothAddressesWithSocketsClosedOnExec) {
    Runtime runtime;
    std::vector<tcp::acceptor> acceptors = ListenOnLoopback(runtime.NewStrand());
    ASSERT_EQ(acceptors.size(), 2U);
    const std::uint16_t port = acceptors[0].local_endpoint().port();
    EXPECT_GT(port, 0);
    const boost::asio::ip::address addresses[] = {Ipv4, Ipv6};
    for (std::size_t i = 0; i < acceptors.size(); ++i) {
        SCOPED_TRACE(addresses[i].to_string());
        tcp::acceptor& acceptor = acceptors[i];
        EXPECT_EQ(acceptor.local_endpoint(), tcp::endpoint(addresses[i], port));
        EXPECT_TRUE(ClosedOnExec(acceptor.native_handle()));

        boost::asio::io_context io;
        tcp::socket client(io);
        client.connect(acceptor.local_endpoint());
        tcp::socket taken = runtime.RunSync(AcceptConnectionAsync(acceptor, {}));
        EXPECT_EQ(taken.remote_endpoint(), client.local_endpoint());
        EXPECT_TRUE(ClosedOnExec(taken.native_handle()));
    }
}

TEST(LoopbackAcceptorTest, GivesUpAPortThatAnotherSocketHoldsOnEitherAddress) {
    Runtime runtime;
    for (const boost::asio::ip::address& address : {Ipv6, Ipv4}) {
        SCOPED_TRACE(address.to_string());
        boost::asio::io_context io;
        const tcp::acceptor other = TakePort(io, address);
        const std::uint16_t takenPort = other.local_endpoint().port();

        const std::vector<tcp::acceptor> acceptors = ListenOnLoopback(runtime.NewStrand(), takenPort);

        ASSERT_EQ(acceptors.size(), 2U);
        const std::uint16_t port = acceptors[0].local_endpoint().port();
        EXPECT_NE(port, takenPort);
        EXPECT_EQ(acceptors[0].local_endpoint(), tcp::endpoint(Ipv4, port));
        EXPECT_EQ(acceptors[1].local_endpoint(), tcp::endpoint(Ipv6, port));
    }
}

TEST(LoopbackAcceptorTest, TakesTheFirstPortWhenItIsFreeOnBothAddresses) {
    Runtime runtime;
    std::uint16_t freePort = 0;
    {
        boost::asio::io_context io;
        freePort = TakePort(io, Ipv6).local_endpoint().port();
    }
    const std::vector<tcp::acceptor> acceptors = ListenOnLoopback(runtime.NewStrand(), freePort);
    ASSERT_EQ(acceptors.size(), 2U);
    EXPECT_EQ(acceptors[0].local_endpoint().port(), freePort);
    EXPECT_EQ(acceptors[1].local_endpoint().port(), freePort);
}

}  // namespace
}  // namespace wrenhold::core::identity
