#pragma once

#include "engine/probes/IOndrelProbe.h"

#include <boost/json/fwd.hpp>

#include <chrono>
#include <cstddef>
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
// The record is read in the charset its answer's content type names, UTF-8 when it names none; a
// charset this system cannot read fails the check, naming the charset.
//
// Look-ups go through the prober's shared HTTP client and follow redirects as the URL probe does.
// That client accepts only certificates without problems: a monitor that trusts its server's
// certificate anyway does so on a client of its own (see ProbeHttpClients), so no such trust can
// reach an RDAP server. Safe for concurrent checks; it keeps nothing between them.
class DomainProbe final : public IOndrelProbe {
public:
    static constexpr int MaxRedirects = 10;
    // The longest RDAP answer read. Records are a few kilobytes; one far longer is no RDAP record.
    static constexpr std::size_t MaxRecordBytes = 4 * 1024 * 1024;

    // `client` must outlive the probe; `rdapBase` is the address the domain is appended to, ending
    // in "/domain/" (see RdapBase.h).
    DomainProbe(core::http::HttpClient& client, std::string rdapBase);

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
    core::http::HttpClient& client_;
    std::string rdapBase_;
};

}  // namespace wrenhold::ondrel
