#pragma once

#include "engine/probes/IOndrelProbe.h"

#include <boost/json/fwd.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core::http {
class HttpClient;
}

namespace wrenhold::ondrel {

// Checks when a domain's registration expires: asks RDAP for the domain's record and reports the
// days left to its expiration event, with the registrar and the statuses. Whatever keeps the
// expiry from being learned is a failed check, never a down one: the probe says nothing of
// whether the domain itself answers.
//
// The probe makes its own HTTP client, which accepts only certificates without problems: RDAP
// servers are public services, and no monitor's trust in a certificate of its own server may reach
// them through a shared client. Safe for concurrent checks; it keeps nothing between them.
class DomainProbe final : public IOndrelProbe {
public:
    static constexpr int MaxRedirects = 10;
    // The longest RDAP answer read. Records are a few kilobytes; one far longer is no RDAP record.
    static constexpr std::size_t MaxRecordBytes = 4 * 1024 * 1024;

    // `rdapBase` is the address the domain is appended to, ending in "/domain/" (see RdapBase.h).
    // `caFile`: a PEM file of the only roots to trust instead of the system's store.
    explicit DomainProbe(std::string rdapBase, std::optional<std::filesystem::path> caFile = std::nullopt);
    DomainProbe(const DomainProbe&) = delete;
    DomainProbe& operator=(const DomainProbe&) = delete;
    ~DomainProbe() override;

    [[nodiscard]] boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                 std::chrono::system_clock::time_point nowUtc,
                                                                 core::CancelToken cancel) override;

    // The date of the record's first event whose "eventAction" is `action` (ignoring case) and
    // whose "eventDate" reads as a date (see ParseRdapDate), or none.
    [[nodiscard]] static std::optional<std::chrono::system_clock::time_point> Event(const boost::json::value& root,
                                                                                     std::string_view action);

    // The name of the record's first entity with the role "registrar" that names itself: the
    // vCard's "fn", else the entity's "handle"; or none.
    [[nodiscard]] static std::optional<std::string> Registrar(const boost::json::value& root);

    // The texts of the record's "status" array, in order; empty without one.
    [[nodiscard]] static std::vector<std::string> Statuses(const boost::json::value& root);

private:
    std::string rdapBase_;
    std::unique_ptr<core::http::HttpClient> client_;
};

}  // namespace wrenhold::ondrel
