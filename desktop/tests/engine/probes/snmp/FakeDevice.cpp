#include "engine/probes/snmp/FakeDevice.h"

#include "engine/probes/snmp/BerReader.h"
#include "engine/probes/snmp/SnmpMessage.h"
#include "engine/probes/snmp/SnmpUsm.h"
#include "engine/probes/snmp/SnmpV3Message.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wrenhold::ondrel::testing {
namespace {

constexpr std::uint8_t EndOfMibView = 0x82;
constexpr std::uint8_t NoSuchObject = 0x80;
constexpr auto NotInTimeWindow = "1.3.6.1.6.3.15.1.1.2.0";
constexpr auto UnknownEngineIds = "1.3.6.1.6.3.15.1.1.4.0";

BerBytes Seq(const std::vector<BerBytes>& parts) { return BerWriter::Constructed(0x30, parts); }

BerBytes Binding(std::string_view oid, const BerBytes& value) { return Seq({BerWriter::ObjectId(oid), value}); }

BerBytes Pdu(std::uint8_t type, std::int32_t id, const std::vector<BerBytes>& bindings) {
    return BerWriter::Constructed(type, std::vector<BerBytes>{BerWriter::Integer(id), BerWriter::Integer(0),
                                                              BerWriter::Integer(0), Seq(bindings)});
}

// An unsigned number in its shortest big-endian form, with a leading zero octet when its top bit is set.
BerBytes Unsigned(std::uint8_t tag, std::uint64_t value) {
    std::vector<std::uint8_t> octets;
    do {
        octets.insert(octets.begin(), static_cast<std::uint8_t>(value & 0xFF));
        value >>= 8;
    } while (value != 0);
    if ((octets.front() & 0x80) != 0) octets.insert(octets.begin(), 0);
    return BerWriter::Element(tag, octets);
}

// A v3 message from the device's engine, signed with the user's key when `sign`.
FakeAgent::Datagram V3Answer(std::int32_t messageId, const BerBytes& pdu, bool sign, bool tamper, std::int32_t boots,
                             std::int32_t time) {
    const auto scoped = Seq({BerWriter::Element(0x04, FakeDevice::EngineId), BerWriter::Text(""), pdu});
    auto written = SnmpV3Message::Write(V3Fields{.MessageId = messageId,
                                                 .Flags = static_cast<std::uint8_t>(sign ? SnmpV3Flag::Authenticated : 0),
                                                 .Data = scoped,
                                                 .EngineId = FakeDevice::EngineId,
                                                 .Boots = boots,
                                                 .Time = time,
                                                 .UserName = sign ? FakeDevice::User : "",
                                                 .SignatureLength = sign ? SnmpUsm::SignatureLength(SnmpAuth::Sha) : 0,
                                                 .PrivacyParameters = {}});
    if (sign) {
        const auto key = SnmpUsm::LocalKey(SnmpAuth::Sha, FakeDevice::AuthPassword, FakeDevice::EngineId);
        const auto signature = SnmpUsm::Sign(SnmpAuth::Sha, key.Get(), written.Message);
        std::ranges::copy(signature, written.Message.begin() + written.SignatureOffset);
        if (tamper) written.Message[static_cast<std::size_t>(written.SignatureOffset)] ^= 0x01;
    }
    return written.Message;
}

std::vector<std::string> OidsOf(const SnmpPdu& pdu) {
    std::vector<std::string> oids;
    for (const SnmpBinding& binding : pdu.Bindings) oids.push_back(binding.Oid);
    return oids;
}

}  // namespace

const std::vector<std::uint8_t> FakeDevice::EngineId{0x80, 0x00, 0x1F, 0x88, 0x04, 0x64, 0x65, 0x76};

FakeDevice::FakeDevice()
    : agent_(std::make_unique<FakeAgent>([this](const FakeAgent::Datagram& request) { return Answer(request); })) {}

void FakeDevice::Set(const std::string& oid, BerBytes value) {
    const std::lock_guard lock(mutex_);
    table_.insert_or_assign(Parse(oid), std::move(value));
}

void FakeDevice::Remove(const std::string& oid) {
    const std::lock_guard lock(mutex_);
    table_.erase(Parse(oid));
}

void FakeDevice::Silence(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    silenced_.push_back(prefix);
}

void FakeDevice::Speak() {
    const std::lock_guard lock(mutex_);
    silenced_.clear();
}

void FakeDevice::SetV3(V3Behaviour behaviour) {
    const std::lock_guard lock(mutex_);
    v3_ = behaviour;
    reportsSent_ = 0;
}

BerBytes FakeDevice::TimeTicks(std::uint64_t hundredths) { return Unsigned(0x43, hundredths); }
BerBytes FakeDevice::Counter64(std::uint64_t count) { return Unsigned(0x46, count); }
BerBytes FakeDevice::Counter32(std::uint32_t count) { return Unsigned(0x41, count); }

void FakeDevice::SetInterface(const Interface& row) {
    const std::string index = "." + std::to_string(row.Index);
    Set("1.3.6.1.2.1.2.2.1.2" + index, BerWriter::Text(row.Description));
    Set("1.3.6.1.2.1.31.1.1.1.1" + index, BerWriter::Text(row.Name));
    Set("1.3.6.1.2.1.2.2.1.7" + index, BerWriter::Integer(row.Admin));
    Set("1.3.6.1.2.1.2.2.1.8" + index, BerWriter::Integer(row.Oper));
    Set("1.3.6.1.2.1.2.2.1.14" + index, Counter32(row.InErrors));
    Set("1.3.6.1.2.1.2.2.1.20" + index, Counter32(row.OutErrors));
    Set("1.3.6.1.2.1.31.1.1.1.6" + index, Counter64(row.InOctets));
    Set("1.3.6.1.2.1.31.1.1.1.10" + index, Counter64(row.OutOctets));
}

FakeDevice::Oid FakeDevice::Parse(const std::string& text) {
    Oid oid{text, {}};
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        oid.Arcs.push_back(std::stoull(text.substr(start, dot - start)));
        start = dot + 1;
    }
    return oid;
}

std::vector<FakeAgent::Datagram> FakeDevice::Answer(const FakeAgent::Datagram& request) {
    const auto message = BerReader::Children(BerReader::Read(request, 0).Element);
    return BerReader::Integer(message.at(0)) == 3 ? AnswerV3(request) : AnswerV2c(request);
}

bool FakeDevice::Silenced(const std::vector<std::string>& oids) const {
    return !oids.empty() && std::ranges::any_of(silenced_, [&](const std::string& prefix) {
        return oids.front().starts_with(prefix);
    });
}

std::vector<BerBytes> FakeDevice::Bindings(std::uint8_t type, std::int32_t maxRepetitions,
                                           const std::vector<std::string>& oids) const {
    std::vector<BerBytes> bindings;
    for (const std::string& text : oids) {
        const Oid oid = Parse(text);
        if (type != SnmpPduType::GetBulkRequest) {
            const auto found = table_.find(oid);
            bindings.push_back(Binding(text, found != table_.end() ? found->second : BerBytes{NoSuchObject, 0}));
            continue;
        }
        auto next = table_.upper_bound(oid);
        for (std::int32_t row = 0; row < maxRepetitions; ++row) {
            if (next == table_.end()) {
                bindings.push_back(Binding(table_.empty() ? text : table_.rbegin()->first.Text, {EndOfMibView, 0}));
                continue;
            }
            bindings.push_back(Binding(next->first.Text, next->second));
            ++next;
        }
    }
    return bindings;
}

std::vector<FakeAgent::Datagram> FakeDevice::AnswerV2c(const FakeAgent::Datagram& request) {
    const auto message = BerReader::Children(BerReader::Read(request, 0).Element);
    const auto& community = message.at(1).Content;
    if (std::string_view(reinterpret_cast<const char*>(community.data()), community.size()) != "public") return {};
    const SnmpPdu pdu = SnmpMessage::ReadCommunity(request);
    const std::lock_guard lock(mutex_);
    const auto oids = OidsOf(pdu);
    if (Silenced(oids)) return {};
    // A GetBulk request carries max-repetitions where other PDUs carry the error index.
    const auto bindings = Bindings(pdu.Type, pdu.ErrorIndex, oids);
    return {SnmpMessage::Community("public", Pdu(SnmpPduType::Response, pdu.RequestId, bindings))};
}

std::vector<FakeAgent::Datagram> FakeDevice::AnswerV3(const FakeAgent::Datagram& request) {
    const V3Read read = SnmpV3Message::Read(request);
    const auto scoped = BerReader::Expect(read.Data, 0x30, 3, "scoped PDU");
    const SnmpPdu pdu = SnmpMessage::ReadPdu(scoped[2]);
    if (read.EngineId.empty()) {
        const auto report = Pdu(SnmpPduType::Report, pdu.RequestId, {Binding(UnknownEngineIds, Counter32(1))});
        return {V3Answer(read.MessageId, report, false, false, Boots, Time)};
    }
    const std::lock_guard lock(mutex_);
    if (reportsSent_ < v3_.TimeWindowReports) {
        ++reportsSent_;
        const auto report = Pdu(SnmpPduType::Report, pdu.RequestId, {Binding(NotInTimeWindow, Counter32(1))});
        return {V3Answer(read.MessageId, report, v3_.SignReports, v3_.Tamper, v3_.ReportBoots, v3_.ReportTime)};
    }
    const auto oids = OidsOf(pdu);
    if (Silenced(oids)) return {};
    const auto bindings = Bindings(pdu.Type, pdu.ErrorIndex, oids);
    return {V3Answer(read.MessageId, Pdu(SnmpPduType::Response, pdu.RequestId, bindings), true, v3_.Tamper, Boots, Time)};
}

}  // namespace wrenhold::ondrel::testing
