#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/text/IgnoreCaseSet.h"
#include "monitor/HealthState.h"

namespace wrenhold::ondrel {

// One MX record of a domain: the exchange's host name as received and its preference.
struct MxHost {
    std::string Host;
    std::int32_t Preference = 0;

    friend bool operator==(const MxHost&, const MxHost&) = default;
};

// The verdict on one kind of a domain's mail records.
struct MailRecordCheck {
    // "MX", "SPF", "DMARC", or "DKIM " and the selector.
    std::string Record;
    monitor::HealthState State = monitor::HealthState::Ok;
    // One or two sentences saying what was found.
    std::string Found;

    friend bool operator==(const MailRecordCheck&, const MailRecordCheck&) = default;
};

// Judges a domain's MX, SPF, DMARC and DKIM records once they are fetched (RFC 7505, 7208, 7489 and
// 6376, as far as a receiver's first look goes). Pure functions; they do no I/O.
class MailRecords {
public:
    MailRecords() = delete;

    // The MX records, with the host names (lower case, no final dot) that were looked up and those
    // of them that have an address. A host that was not looked up is not judged for its address.
    [[nodiscard]] static MailRecordCheck Mx(std::span<const MxHost> records, const text::IgnoreCaseSet& lookedUp,
                                            const text::IgnoreCaseSet& resolved);

    // The domain's TXT texts, each the whole text of one record.
    [[nodiscard]] static MailRecordCheck Spf(std::span<const std::string> texts);

    // Whether an SPF term (lower case) makes the receiver look something up in DNS.
    [[nodiscard]] static bool CostsLookup(std::string_view term);

    // The TXT texts of "_dmarc." and the domain.
    [[nodiscard]] static MailRecordCheck Dmarc(std::span<const std::string> texts);

    // The TXT texts of the selector, "._domainkey." and the domain.
    [[nodiscard]] static MailRecordCheck Dkim(std::string_view selector, std::span<const std::string> texts);

    // Whether an MX host is a null MX (RFC 7505): it names the root, nothing left once its dots are gone.
    [[nodiscard]] static bool IsNullHost(std::string_view host) noexcept;

    // The form in which an MX host is looked up and matched: lower case, without its final dot.
    [[nodiscard]] static std::string HostName(std::string_view host);
};

}  // namespace wrenhold::ondrel
