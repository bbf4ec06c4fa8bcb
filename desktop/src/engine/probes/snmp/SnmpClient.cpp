#include "engine/probes/snmp/SnmpClient.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/crypto/Random.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/WithCancel.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/snmp/HealthText.h"
#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpTimeoutException.h"
#include "engine/probes/snmp/SnmpV3Message.h"
#include "engine/project/OndrelException.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

namespace wrenhold::ondrel {
namespace {

constexpr auto DefaultTimeout = std::chrono::seconds(5);
constexpr std::int32_t BulkRepetitions = 20;
constexpr std::size_t LargestDatagram = 65535;
constexpr std::string_view NotInTimeWindow = "1.3.6.1.6.3.15.1.1.2.0";
constexpr auto NotSigned = "The device's answer is not signed with the user's key, so it is not trusted.";

// The usmStats counters (RFC 3414) that a v3 Report carries, in the user's words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> ReportReasons{{
    {"1.3.6.1.6.3.15.1.1.1.0", "the device does not offer that level of security for the user"},
    {NotInTimeWindow, "the device's clock and this one's disagree"},
    {"1.3.6.1.6.3.15.1.1.3.0", "the device does not know the user"},
    {"1.3.6.1.6.3.15.1.1.4.0", "the device's engine is not the one asked"},
    {"1.3.6.1.6.3.15.1.1.5.0", "the sign-in password is wrong, or the device uses another sign-in protocol"},
    {"1.3.6.1.6.3.15.1.1.6.0", "the privacy password is wrong, or the device uses another privacy protocol"},
}};

std::string ReasonOf(const std::string& reportOid) {
    const auto* const known = std::ranges::find(ReportReasons, reportOid, &std::pair<std::string_view, std::string_view>::first);
    return known != ReportReasons.end() ? std::string(known->second) : "the device reported " + reportOid;
}

// A request id, uniformly from 1 to 2,147,483,646, from the cryptographic random source.
std::int32_t NewRequestId() {
    constexpr std::uint32_t Span = 2'147'483'646;
    for (;;) {
        const auto octets = core::RandomBytes(4);
        std::uint32_t value = 0;
        std::memcpy(&value, octets.data(), sizeof value);
        value &= 0x7FFF'FFFFU;
        if (value < Span) {
            return static_cast<std::int32_t>(value + 1);
        }
    }
}

bool IsRefusal(const boost::system::error_code& error) noexcept {
    return error == boost::asio::error::connection_refused || error == boost::asio::error::connection_reset;
}

}  // namespace

SnmpClient::SnmpClient(std::string host, std::int32_t port, SnmpCredentials credentials,
                       std::optional<std::chrono::milliseconds> timeout, std::int32_t attempts)
    : host_(std::move(host)),
      port_(port),
      credentials_(std::move(credentials)),
      timeout_(timeout.value_or(DefaultTimeout)),
      attempts_(std::max(attempts, 1)) {}

boost::asio::awaitable<std::vector<SnmpBinding>> SnmpClient::GetAsync(std::vector<std::string> oids,
                                                                      core::CancelToken cancel) {
    auto pdu = co_await RequestAsync(SnmpPduType::GetRequest, oids, 0, 0, cancel);
    if (pdu.ErrorStatus != 0) {
        std::string where;
        if (pdu.ErrorIndex >= 1 && static_cast<std::size_t>(pdu.ErrorIndex) <= oids.size()) {
            where = ", at " + oids[static_cast<std::size_t>(pdu.ErrorIndex) - 1];
        }
        throw OndrelException(
            fmt::format("The device refused the request: {}{}.", SnmpMessage::ErrorWords(pdu.ErrorStatus), where));
    }
    co_return std::move(pdu.Bindings);
}

boost::asio::awaitable<std::vector<SnmpBinding>> SnmpClient::WalkAsync(std::string root, std::int32_t maximum,
                                                                       core::CancelToken cancel) {
    std::string_view trimmed = root;
    while (trimmed.ends_with('.')) {
        trimmed.remove_suffix(1);
    }
    const std::string prefix = std::string(trimmed) + ".";
    std::string cursor = root;
    std::vector<SnmpBinding> rows;
    while (std::cmp_less(rows.size(), maximum)) {
        std::vector<std::string> asked{cursor};
        const auto pdu = co_await RequestAsync(SnmpPduType::GetBulkRequest, std::move(asked), 0, BulkRepetitions, cancel);
        if (pdu.ErrorStatus != 0 || pdu.Bindings.empty()) {
            break;
        }
        for (const auto& binding : pdu.Bindings) {
            if (!binding.Oid.starts_with(prefix) || binding.Value.Tag == SnmpTag::EndOfMibView) {
                co_return rows;
            }
            rows.push_back(binding);
        }
        if (pdu.Bindings.back().Oid == cursor) {
            break;
        }
        cursor = pdu.Bindings.back().Oid;
    }
    co_return rows;
}

boost::asio::awaitable<SnmpPdu> SnmpClient::RequestAsync(std::uint8_t type, std::vector<std::string> oids,
                                                         std::int32_t nonRepeaters, std::int32_t maxRepetitions,
                                                         core::CancelToken cancel) {
    if (!credentials_.V3) {
        const auto id = NewRequestId();
        const auto datagram =
            SnmpMessage::Community(credentials_.Community, SnmpMessage::Request(type, id, oids, nonRepeaters, maxRepetitions));
        SnmpPdu answer;
        // Named, not written inside the co_await: GCC 12 destroys such a lambda twice.
        Accept accept = [&](std::span<const std::uint8_t> received) {
            auto pdu = SnmpMessage::ReadCommunity(received);
            if (pdu.RequestId != id) {
                return false;
            }
            answer = std::move(pdu);
            return true;
        };
        co_await ExchangeAsync(datagram, std::move(accept), cancel);
        co_return answer;
    }

    if (engineId_.empty()) {
        co_await DiscoverAsync(cancel);
    }
    for (bool resent = false;; resent = true) {
        const auto id = NewRequestId();
        const auto datagram = SecureMessage(id, SnmpMessage::Request(type, id, oids, nonRepeaters, maxRepetitions));
        std::optional<SecureAnswer> answer;
        Accept accept = [&](std::span<const std::uint8_t> received) {
            answer = ReadSecure(received, id);
            return answer.has_value();
        };
        co_await ExchangeAsync(datagram, std::move(accept), cancel);
        if (!answer->Report) {
            co_return std::move(answer->Pdu);
        }
        // ReadSecure has already taken the device's boots and time from a signed report of that kind;
        // after an unsigned one nothing was learned, so a resend would meet the same refusal.
        if (*answer->Report != NotInTimeWindow || !answer->Signed || resent) {
            throw OndrelException(
                fmt::format("SNMP v3 sign-in as {} failed: {}.", credentials_.User, ReasonOf(*answer->Report)));
        }
    }
}

boost::asio::awaitable<void> SnmpClient::DiscoverAsync(core::CancelToken cancel) {
    const auto id = NewRequestId();
    const std::array<BerBytes, 3> scoped{BerWriter::Text(""), BerWriter::Text(""),
                                         SnmpMessage::Request(SnmpPduType::GetRequest, id, {}, 0, 0)};
    const auto data = BerWriter::Constructed(SnmpTag::Sequence, scoped);
    const auto written = SnmpV3Message::Write(V3Fields{.MessageId = id,
                                                       .Flags = SnmpV3Flag::Reportable,
                                                       .Data = data,
                                                       .EngineId = {},
                                                       .Boots = 0,
                                                       .Time = 0,
                                                       .UserName = "",
                                                       .SignatureLength = 0,
                                                       .PrivacyParameters = {}});
    Accept accept = [&](std::span<const std::uint8_t> received) {
        auto read = SnmpV3Message::Read(received);
        if (read.MessageId != id) {
            return false;
        }
        if (read.EngineId.empty()) {
            throw OndrelException("The device answered SNMP v3 without its engine id, so no request can be signed for it.");
        }
        engineId_ = std::move(read.EngineId);
        LearnTime(read.Boots, read.Time);
        return true;
    };
    co_await ExchangeAsync(written.Message, std::move(accept), cancel);

    if (credentials_.Auth == SnmpAuth::None) {
        co_return;
    }
    const std::string_view authPassword = credentials_.AuthPassword ? *credentials_.AuthPassword : std::string_view();
    authKey_.emplace(SnmpUsm::LocalKey(credentials_.Auth, authPassword, engineId_));
    if (credentials_.Privacy != SnmpPrivacy::None) {
        const std::string_view privacyPassword =
            credentials_.PrivacyPassword ? *credentials_.PrivacyPassword : authPassword;
        privacyKey_.emplace(SnmpUsm::LocalKey(credentials_.Auth, privacyPassword, engineId_));
    }
}

void SnmpClient::LearnTime(std::int32_t boots, std::int32_t time) {
    boots_ = boots;
    time_ = time;
    learned_ = std::chrono::steady_clock::now();
}

BerBytes SnmpClient::SecureMessage(std::int32_t messageId, const BerBytes& pdu) const {
    const std::array<BerBytes, 3> scopedParts{BerWriter::Element(SnmpTag::OctetString, engineId_), BerWriter::Text(""),
                                              pdu};
    const auto scoped = BerWriter::Constructed(SnmpTag::Sequence, scopedParts);
    const bool authenticated = credentials_.Auth != SnmpAuth::None;
    const bool encrypted = authenticated && credentials_.Privacy != SnmpPrivacy::None;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - learned_);
    const auto time = static_cast<std::int32_t>(time_ + elapsed.count());

    BerBytes data = scoped;
    std::vector<std::uint8_t> salt;
    if (encrypted) {
        auto sealed = SnmpUsm::Encrypt(credentials_.Privacy, privacyKey_->Get(), boots_, time, scoped);
        data = BerWriter::Element(SnmpTag::OctetString, sealed.Ciphertext);
        salt = std::move(sealed.Salt);
    }
    const auto flags = static_cast<std::uint8_t>(SnmpV3Flag::Reportable | (authenticated ? SnmpV3Flag::Authenticated : 0) |
                                                 (encrypted ? SnmpV3Flag::Private : 0));
    auto written = SnmpV3Message::Write(V3Fields{.MessageId = messageId,
                                                 .Flags = flags,
                                                 .Data = data,
                                                 .EngineId = engineId_,
                                                 .Boots = boots_,
                                                 .Time = time,
                                                 .UserName = credentials_.User,
                                                 .SignatureLength = SnmpUsm::SignatureLength(credentials_.Auth),
                                                 .PrivacyParameters = salt});
    if (authenticated) {
        const auto signature = SnmpUsm::Sign(credentials_.Auth, authKey_->Get(), written.Message);
        std::ranges::copy(signature, written.Message.begin() + written.SignatureOffset);
    }
    return std::move(written.Message);
}

std::optional<SecureAnswer> SnmpClient::ReadSecure(std::span<const std::uint8_t> datagram, std::int32_t messageId) {
    const auto read = SnmpV3Message::Read(datagram);
    if (read.MessageId != messageId) {
        return std::nullopt;
    }
    const bool signedAnswer = (read.Flags & SnmpV3Flag::Authenticated) != 0;
    if (signedAnswer &&
        (!authKey_ || !SnmpUsm::SignatureMatches(credentials_.Auth, authKey_->Get(),
                                                 SnmpV3Message::Unsigned(datagram, read), read.Signature))) {
        throw OndrelException(NotSigned);
    }

    std::vector<std::uint8_t> plaintext;  // holds the ScopedPDU of an encrypted answer while it is read
    BerElement scoped = read.Data;
    if ((read.Flags & SnmpV3Flag::Private) != 0) {
        if (!privacyKey_) {
            throw OndrelException(
                "The device's answer is encrypted, but this monitor's user has no privacy protocol, so it can not be "
                "read. Set the monitor's privacy protocol to the one the device uses.");
        }
        plaintext = SnmpUsm::Decrypt(credentials_.Privacy, privacyKey_->Get(), read.Boots, read.Time, read.Salt,
                                     read.Data.Content);
        scoped = BerReader::Read(plaintext, 0).Element;
    }
    const auto parts = BerReader::Expect(scoped, SnmpTag::Sequence, 3, "scoped PDU");
    auto pdu = SnmpMessage::ReadPdu(parts[2]);

    const bool report = pdu.Type == SnmpPduType::Report;
    if (authKey_ && !signedAnswer && !report) {
        throw OndrelException(NotSigned);
    }
    if (!report) {
        return SecureAnswer{std::move(pdu), std::nullopt, signedAnswer};
    }
    std::string reportOid = pdu.Bindings.empty() ? std::string() : pdu.Bindings.front().Oid;
    // Anyone on the path can send an unsigned report; only the device, holding the user's key, can
    // sign one. So only a signed report sets the clock, and never the engine id, which the keys
    // were made for.
    if (reportOid == NotInTimeWindow && signedAnswer) {
        LearnTime(read.Boots, read.Time);
    }
    return SecureAnswer{std::move(pdu), std::move(reportOid), signedAnswer};
}

boost::asio::awaitable<void> SnmpClient::ExchangeAsync(const BerBytes& datagram, Accept accept,
                                                       core::CancelToken cancel) {
    const auto executor = co_await boost::asio::this_coro::executor;
    const auto address = co_await ResolveHostAsync(host_, cancel);
    const boost::asio::ip::udp::endpoint device(address, static_cast<std::uint16_t>(port_));
    std::vector<std::uint8_t> buffer(LargestDatagram);

    for (std::int32_t attempt = 0; attempt < attempts_; ++attempt) {
        const core::TimeLimit limit(cancel, timeout_);
        boost::asio::ip::udp::socket socket(executor);
        bool refused = false;
        try {
            // A connected socket takes answers from the device's address and port only.
            socket.connect(device);
            co_await socket.async_send(boost::asio::buffer(datagram), core::WithCancel(limit.Token()));
            for (;;) {
                const auto size =
                    co_await socket.async_receive(boost::asio::buffer(buffer), core::WithCancel(limit.Token()));
                if (accept(std::span<const std::uint8_t>(buffer.data(), size))) {
                    co_return;
                }
            }
        } catch (const core::OperationCanceledException&) {
            if (limit.CallerCancelled()) {
                throw core::OperationCanceledException(cancel);
            }
            if (!limit.RanOut()) {
                throw;
            }
        } catch (const boost::system::system_error& error) {
            if (!IsRefusal(error.code())) {
                throw;
            }
            refused = true;
        }
        if (refused) {
            // A host without an agent answers with ICMP port unreachable, which the socket reports so.
            throw SnmpTimeoutException(fmt::format("{}:{} refused, as nothing takes SNMP there.", host_, port_));
        }
    }
    throw SnmpTimeoutException(fmt::format(
        "{}:{} did not answer SNMP within {}{}.", host_, port_, HealthText::Seconds(timeout_, attempts_),
        credentials_.V3 ? "" : ". Over v2c a device ignores a community it does not know, so check the community too"));
}

}  // namespace wrenhold::ondrel
