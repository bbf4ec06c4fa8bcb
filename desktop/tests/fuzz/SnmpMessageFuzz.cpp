// Fuzz target for the SNMP answer readers: any octets go through the v2c reader and the v3
// reader, and what they accept through the ScopedPDU, privacy and value words as the client
// would take them. Everything must either be read or be refused with an OndrelException (or
// the overflow error of a number too large); every other exception, crash, hang or sanitizer
// report is a finding, and so is a signature that is not where its offset says.
#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpUsm.h"
#include "engine/probes/snmp/SnmpV3Message.h"
#include "engine/project/OndrelException.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

using namespace wrenhold::ondrel;

constexpr std::array<std::uint8_t, 16> PrivacyKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void Look(const SnmpPdu& pdu) {
    for (const auto& binding : pdu.Bindings) {
        (void)binding.Value.Words();
        (void)binding.Value.AsNumber();
        (void)binding.Value.Missing();
    }
}

void ReadScoped(const BerElement& scoped) {
    const auto parts = BerReader::Expect(scoped, 0x30, 3, "scoped PDU");
    Look(SnmpMessage::ReadPdu(parts[2]));
}

// As the client would: the plaintext's first element is the ScopedPDU, whatever follows it.
void ReadPrivate(const V3Read& read, SnmpPrivacy protocol) {
    const auto plain = SnmpUsm::Decrypt(protocol, PrivacyKey, read.Boots, read.Time, read.Salt, read.Data.Content);
    ReadScoped(BerReader::Read(plain, 0).Element);
}

template <typename Step>
void Try(Step step) {
    try {
        step();
    } catch (const OndrelException&) {
    } catch (const std::out_of_range&) {
    }
}

void ReadV3(std::span<const std::uint8_t> datagram) {
    const auto read = SnmpV3Message::Read(datagram);
    const auto offset = static_cast<std::size_t>(read.SignatureOffset);
    if (read.SignatureOffset < 0 || offset > datagram.size() || datagram.size() - offset < read.Signature.size() ||
        !std::equal(read.Signature.begin(), read.Signature.end(), datagram.begin() + read.SignatureOffset)) {
        std::abort();
    }
    const auto blanked = SnmpV3Message::Unsigned(datagram, read);
    if (blanked.size() != datagram.size()) {
        std::abort();
    }
    (void)SnmpUsm::SignatureMatches(SnmpAuth::Sha, PrivacyKey, blanked, read.Signature);
    if ((read.Flags & 0x02U) != 0) {
        Try([&] { ReadPrivate(read, SnmpPrivacy::Aes); });
        Try([&] { ReadPrivate(read, SnmpPrivacy::Des); });
    } else {
        ReadScoped(read.Data);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    Try([&] { Look(SnmpMessage::ReadCommunity(datagram)); });
    Try([&] { ReadV3(datagram); });
    return 0;
}
