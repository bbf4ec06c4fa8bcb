#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/runtime/CancelToken.h"
#include "engine/probes/snmp/BerWriter.h"
#include "engine/probes/snmp/SnmpCredentials.h"
#include "engine/probes/snmp/SnmpUsm.h"
#include "engine/probes/snmp/SnmpValue.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

namespace wrenhold::ondrel {

// A checked v3 answer: its PDU, for a Report the OID of its first binding ("" without one), and
// whether it carried a signature that matched the user's key.
struct SecureAnswer {
    SnmpPdu Pdu;
    std::optional<std::string> Report;
    bool Signed = false;

    friend bool operator==(const SecureAnswer&, const SecureAnswer&) = default;
};

// Reads values from one device over UDP, as SNMP v2c with a community or as SNMP v3 with the
// user-based security model: for v3 it discovers the device's engine first, signs and encrypts
// every request, checks and decrypts every answer, and resends once when the device reports, in a
// signed Report, that the clocks disagree. The engine id found by discovery is kept for the
// client's life: nothing in an answer changes it, and only a signed Report moves the engine's
// boots and time, so a forged datagram can not steer later requests. Every request is one
// exchange of up to `attempts` sends, each waiting the timeout for an answer that matches it.
//
// A client serves one caller at a time and lives as long as one check. Failures: no answer is an
// SnmpTimeoutException; a refusal, a bad signature or a malformed answer an OndrelException; the
// caller's cancellation OperationCanceledException.
class SnmpClient {
public:
    // Attempts below 1 count as 1; no timeout means 5 seconds per attempt.
    SnmpClient(std::string host, std::int32_t port, SnmpCredentials credentials,
               std::optional<std::chrono::milliseconds> timeout, std::int32_t attempts);

    // The values of the OIDs, in the order the device gives them; missing values are bindings too.
    [[nodiscard]] boost::asio::awaitable<std::vector<SnmpBinding>> GetAsync(std::vector<std::string> oids,
                                                                           core::CancelToken cancel);

    // The bindings under the root, read with GetBulk 20 at a time until the subtree, the MIB or
    // the device's answers end, or once `maximum` rows are held (checked between requests only).
    [[nodiscard]] boost::asio::awaitable<std::vector<SnmpBinding>> WalkAsync(std::string root, std::int32_t maximum,
                                                                            core::CancelToken cancel);

private:
    // Takes a datagram that answers the request (true), passes over one that does not (false), or
    // throws to end the exchange.
    using Accept = std::function<bool(std::span<const std::uint8_t>)>;

    [[nodiscard]] boost::asio::awaitable<SnmpPdu> RequestAsync(std::uint8_t type, std::vector<std::string> oids,
                                                               std::int32_t nonRepeaters, std::int32_t maxRepetitions,
                                                               core::CancelToken cancel);
    [[nodiscard]] boost::asio::awaitable<void> DiscoverAsync(core::CancelToken cancel);
    [[nodiscard]] BerBytes SecureMessage(std::int32_t messageId, const BerBytes& pdu) const;
    [[nodiscard]] std::optional<SecureAnswer> ReadSecure(std::span<const std::uint8_t> datagram,
                                                         std::int32_t messageId);
    [[nodiscard]] boost::asio::awaitable<void> ExchangeAsync(const BerBytes& datagram, Accept accept,
                                                             core::CancelToken cancel);
    void LearnTime(std::int32_t boots, std::int32_t time);

    std::string host_;
    std::int32_t port_;
    SnmpCredentials credentials_;
    std::chrono::milliseconds timeout_;
    std::int32_t attempts_;

    // The v3 engine, empty until discovery.
    std::vector<std::uint8_t> engineId_;
    std::int32_t boots_ = 0;
    std::int32_t time_ = 0;
    std::chrono::steady_clock::time_point learned_;  // when boots and time were learned
    std::optional<SnmpKey> authKey_;
    std::optional<SnmpKey> privacyKey_;
};

}  // namespace wrenhold::ondrel
