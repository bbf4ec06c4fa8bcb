// Fuzz target for the BER reader. Any octets must either be taken apart or be refused with an
// OndrelException (or the overflow error of a number too large); every other exception, crash,
// hang or sanitizer report is a finding, and so is an element whose Offset does not point at
// its content.
#include "engine/probes/snmp/BerReader.h"
#include "engine/project/OndrelException.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using wrenhold::ondrel::BerElement;
using wrenhold::ondrel::BerReader;

// Deeper than any SNMP message nests; the walk stops there instead of following a crafted chain.
constexpr std::size_t MaxDepth = 32;

void Decode(const BerElement& element) {
    try {
        (void)BerReader::Integer(element);
    } catch (const wrenhold::ondrel::OndrelException&) {
    } catch (const std::out_of_range&) {
    }
    try {
        (void)BerReader::Unsigned(element);
    } catch (const wrenhold::ondrel::OndrelException&) {
    } catch (const std::out_of_range&) {
    }
    try {
        (void)BerReader::ObjectId(element);
    } catch (const std::out_of_range&) {
    }
}

// Every element of one top-level element, depth first, with an explicit stack.
void WalkTree(std::span<const std::uint8_t> datagram, const BerElement& root) {
    std::vector<std::pair<BerElement, std::size_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (element.Content.data() != datagram.data() + element.Offset) {
            std::abort();
        }
        if (!element.Constructed()) {
            Decode(element);
        } else if (depth < MaxDepth) {
            for (const auto& child : BerReader::Children(element)) {
                pending.emplace_back(child, depth + 1);
            }
        }
    }
}

void Walk(std::span<const std::uint8_t> datagram) {
    std::size_t position = 0;
    while (position < datagram.size()) {
        const auto [root, next] = BerReader::Read(datagram, position);
        WalkTree(datagram, root);
        position = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Walk(std::span(data, size));
    } catch (const wrenhold::ondrel::OndrelException&) {
    }
    return 0;
}
