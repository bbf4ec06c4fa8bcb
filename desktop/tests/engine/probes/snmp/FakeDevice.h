#pragma once

#include "engine/probes/snmp/BerWriter.h"
#include "engine/probes/snmp/FakeAgent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {

// A device's MIB as a table of OIDs and encoded values, served on loopback by a FakeAgent: GET
// answers each OID from the table (noSuchObject when it has none) and GetBulk the rows after the
// one asked, in OID order, padded with endOfMibView. It speaks v2c with the community "public"
// (other communities go unanswered, as a real agent ignores them) and v3 to the user "monitor",
// who signs with SHA and the password "authpass123" and keeps nothing private. The table and the
// behaviour may be changed between checks.
class FakeDevice {
public:
    static constexpr auto User = "monitor";
    static constexpr auto AuthPassword = "authpass123";
    static const std::vector<std::uint8_t> EngineId;
    static constexpr std::int32_t Boots = 9;
    static constexpr std::int32_t Time = 1000;

    // How the device answers v3 requests other than its discovery.
    struct V3Behaviour {
        // The first this many signed requests get a not-in-time-window report that names these
        // boots and time, signed with the user's key or not.
        int TimeWindowReports = 0;
        bool SignReports = true;
        std::int32_t ReportBoots = 12;
        std::int32_t ReportTime = 50'000;
        // Every answer's signature has one octet changed.
        bool Tamper = false;
    };

    FakeDevice();

    // Sets or replaces the value of an OID; values are encoded BER elements (BerWriter, or the
    // helpers below).
    void Set(const std::string& oid, BerBytes value);
    void Remove(const std::string& oid);
    // Requests whose first OID starts with the prefix get no answer, until Speak.
    void Silence(const std::string& prefix);
    void Speak();
    void SetV3(V3Behaviour behaviour);

    [[nodiscard]] std::uint16_t Port() const noexcept { return agent_->Port(); }
    [[nodiscard]] std::vector<FakeAgent::Datagram> Requests() const { return agent_->Requests(); }

    // Encoded values of the SNMP types a device reports.
    [[nodiscard]] static BerBytes TimeTicks(std::uint64_t hundredths);
    [[nodiscard]] static BerBytes Counter64(std::uint64_t count);
    [[nodiscard]] static BerBytes Counter32(std::uint32_t count);

    // The IF-MIB rows of one interface: its description, name, statuses (1 up, 2 down), errors
    // in and out and octets in and out.
    struct Interface {
        std::int32_t Index = 1;
        std::string Description;
        std::string Name;
        std::int32_t Admin = 1;
        std::int32_t Oper = 1;
        std::uint32_t InErrors = 0;
        std::uint32_t OutErrors = 0;
        std::uint64_t InOctets = 0;
        std::uint64_t OutOctets = 0;
    };
    void SetInterface(const Interface& row);

private:
    struct Oid {
        std::string Text;
        std::vector<std::uint64_t> Arcs;
        friend bool operator<(const Oid& a, const Oid& b) { return a.Arcs < b.Arcs; }
    };
    [[nodiscard]] static Oid Parse(const std::string& text);

    [[nodiscard]] std::vector<FakeAgent::Datagram> Answer(const FakeAgent::Datagram& request);
    [[nodiscard]] std::vector<BerBytes> Bindings(std::uint8_t type, std::int32_t maxRepetitions,
                                                 const std::vector<std::string>& oids) const;
    [[nodiscard]] std::vector<FakeAgent::Datagram> AnswerV2c(const FakeAgent::Datagram& request);
    [[nodiscard]] std::vector<FakeAgent::Datagram> AnswerV3(const FakeAgent::Datagram& request);
    [[nodiscard]] bool Silenced(const std::vector<std::string>& oids) const;

    mutable std::mutex mutex_;
    std::map<Oid, BerBytes> table_;
    std::vector<std::string> silenced_;
    V3Behaviour v3_;
    int reportsSent_ = 0;
    std::unique_ptr<FakeAgent> agent_;  // last: its thread stops before the table goes
};

}  // namespace wrenhold::ondrel::testing
