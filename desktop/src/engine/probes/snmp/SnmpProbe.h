#pragma once

#include "engine/probes/IOndrelProbe.h"
#include "engine/probes/snmp/SnmpCredentials.h"
#include "engine/probes/snmp/SnmpValue.h"
#include "engine/project/CheckDetail.h"
#include "engine/project/OndrelSecrets.h"
#include "monitor/alerts/AlertFinding.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wrenhold::ondrel {

class SnmpClient;

// Checks a device over SNMP v2c or v3 (monitors of kind Snmp): signs in with the monitor's
// settings and saved secrets, reads the device's description, running time and name, walks the
// IF-MIB interface table, judges the interfaces the monitor names and the values it lists, and
// reports them as details and findings of the Interfaces and DeviceValue rules.
//
// The probe remembers each monitor's last reading, to tell that the device restarted, to turn
// octet counters into bit rates and to count interface errors between checks. Checks of several
// monitors may run at once: the readings sit in a map under a lock, and each check has its own
// client.
class SnmpProbe final : public IOndrelProbe {
public:
    // The sentence that says a monitor's password is not saved and how to save it.
    using HintFunction = std::function<std::string(const OndrelMonitor&)>;

    // The longest text of a device that a detail or a message shows, in characters.
    static constexpr std::size_t TextLength = 200;

    // One interface's counters as a reading keeps them.
    struct InterfaceCounters {
        std::uint64_t InOctets = 0;
        std::uint64_t OutOctets = 0;
        std::uint64_t Errors = 0;

        friend bool operator==(const InterfaceCounters&, const InterfaceCounters&) = default;
    };

    // What one check read, for the next check of the same monitor to compare with.
    struct Reading {
        std::chrono::system_clock::time_point AtUtc{};
        std::uint64_t OndrelTime = 0;  // the device's running time in hundredths of a second; 0 without one
        std::map<std::int32_t, InterfaceCounters> Counters{};  // by ifIndex

        friend bool operator==(const Reading&, const Reading&) = default;
    };

    // One row of the interface table.
    struct InterfaceRow {
        std::int32_t Index = 0;  // ifIndex
        std::string Name{};
        std::string Description{};
        bool Enabled = false;  // administratively up
        bool Up = false;       // operationally up
        std::uint64_t InOctets = 0;
        std::uint64_t OutOctets = 0;
        std::uint64_t Errors = 0;  // in and out errors together

        friend bool operator==(const InterfaceRow&, const InterfaceRow&) = default;
    };

    // How a monitor signs in: the credentials, or the problem that keeps it from signing in, and
    // the words the "Signs in" detail shows.
    struct SignIn {
        std::optional<SnmpCredentials> Credentials{};
        std::optional<std::string> Problem{};
        std::optional<std::string> Words{};

        friend bool operator==(const SignIn&, const SignIn&) = default;
    };

    // The interface table, or why it could not be read.
    struct Interfaces {
        std::vector<InterfaceRow> Rows{};
        std::optional<std::string> Failure{};

        friend bool operator==(const Interfaces&, const Interfaces&) = default;
    };

    // One column of a table by row index, in the order the walk gave the rows.
    class Column {
    public:
        // Keeps the value under the index; an index seen before keeps its place and takes the new value.
        void Set(std::int32_t index, SnmpValue value);
        [[nodiscard]] const SnmpValue* Find(std::int32_t index) const;
        [[nodiscard]] const std::vector<std::int32_t>& Indexes() const noexcept { return order_; }
        [[nodiscard]] bool Empty() const noexcept { return order_.empty(); }

    private:
        std::vector<std::int32_t> order_;
        std::unordered_map<std::int32_t, SnmpValue> values_;
    };

    // `secrets` may be null (nothing is ever saved) and must outlive the probe; an empty hint words
    // a missing password without a project or service; `community` is the one v2c monitors without
    // a saved community sign in with.
    explicit SnmpProbe(const OndrelSecrets* secrets = nullptr, HintFunction hint = {},
                       std::string community = std::string(DefaultCommunity));

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    [[nodiscard]] SignIn Credentials(const OndrelMonitor& monitor) const;

    // Every row of the interface table. A device that does not answer or refuses gives no rows
    // and the failure's words; other failures pass.
    [[nodiscard]] static boost::asio::awaitable<Interfaces> InterfacesAsync(SnmpClient& client, core::CancelToken cancel);

    // The column's values by row index: bindings whose index is not one whole 32-bit number (a
    // composite index) are left out. Reads at most 500 rows.
    [[nodiscard]] static boost::asio::awaitable<Column> ColumnAsync(SnmpClient& client, std::string columnOid,
                                                                    core::CancelToken cancel);

    // The counter at the index: 0 when the column has none there or it is not a positive number.
    [[nodiscard]] static std::uint64_t Count(const Column& column, std::int32_t index);

    // Adds the "Interfaces" detail, a detail for each interface the monitor names and one finding
    // of the Interfaces rule with every judgement. `last` is the last reading to count rates and
    // errors from, or none.
    static void JudgeInterfaces(const OndrelMonitor& monitor, const std::vector<InterfaceRow>& rows,
                                const std::optional<std::string>& failure, const std::optional<Reading>& last,
                                std::chrono::system_clock::time_point nowUtc, std::vector<CheckDetail>& details,
                                std::vector<monitor::alerts::AlertFinding>& findings);

    // Reads the monitor's values, adds a detail for each and one finding of the DeviceValue rule
    // with every judgement, or with the reason the values could not be read.
    [[nodiscard]] static boost::asio::awaitable<void> JudgeValuesAsync(
        const OndrelMonitor& monitor, SnmpClient& client, std::vector<CheckDetail>& details,
        std::vector<monitor::alerts::AlertFinding>& findings, core::CancelToken cancel);

    // Whether a device whose last reading is `last` restarted, now that it reports `runningTime`:
    // its running time went down, unless the time since the last reading carried the 32-bit
    // counter past its top and round to about where it stands now.
    [[nodiscard]] static bool Restarted(const Reading& last, std::uint64_t runningTime,
                                        std::chrono::system_clock::time_point nowUtc);

    // Bits per second in words: "1.5 Gbit/s", "12.3 Mbit/s", "800 kbit/s", "12 bit/s".
    [[nodiscard]] static std::string Rate(double bitsPerSecond);

    // The text cut to TextLength characters, nothing added.
    [[nodiscard]] static std::string Cut(std::string_view text);

private:
    [[nodiscard]] std::optional<Reading> LastReading(const OndrelMonitor& monitor) const;
    void Remember(const OndrelMonitor& monitor, Reading reading);

    const OndrelSecrets* secrets_;
    HintFunction hint_;
    std::string community_;
    // Each monitor's last reading, by its name with case folded away.
    mutable std::mutex readingsMutex_;
    std::unordered_map<std::string, Reading> readings_;
};

}  // namespace wrenhold::ondrel
