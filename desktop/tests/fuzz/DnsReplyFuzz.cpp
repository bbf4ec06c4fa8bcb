// Fuzz target for the DNS reply reader. Any bytes must either parse or be refused with one of its
// worded failures; every other exception, crash, hang or sanitizer report is a finding.
#include "engine/probes/dns/DnsMessage.h"
#include "engine/project/OndrelException.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)wrenhold::ondrel::DnsMessage::Parse(std::span<const std::uint8_t>(data, size));
    } catch (const wrenhold::ondrel::OndrelException&) {
    }
    return 0;
}
