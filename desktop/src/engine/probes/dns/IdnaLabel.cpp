#include "engine/probes/dns/IdnaLabel.h"

#include "engine/project/OndrelException.h"

#include <fmt/format.h>
#include <idn2.h>

#include <algorithm>
#include <memory>

namespace wrenhold::ondrel {

namespace {

constexpr std::size_t MaxLabelLength = 63;

struct IdnFree {
    void operator()(char* text) const noexcept { idn2_free(text); }
};

[[noreturn]] void TooLong(std::string_view label) {
    throw OndrelException("A DNS label can not be longer than 63 characters: " + std::string(label));
}

}  // namespace

std::string IdnaLabel(std::string_view label, std::string_view name) {
    const bool ascii = std::all_of(label.begin(), label.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        if (label.size() > MaxLabelLength) TooLong(label);
        return std::string(label);
    }
    char* converted = nullptr;
    const int status = idn2_to_ascii_8z(std::string(label).c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    const std::unique_ptr<char, IdnFree> owned(converted);
    if (status == IDN2_TOO_BIG_LABEL || status == IDN2_PUNYCODE_BIG_OUTPUT) TooLong(label);
    if (status != IDN2_OK) {
        throw OndrelException(fmt::format(
            "The name {} can not be written as a DNS name: its part \"{}\" is not a valid international name ({}). "
            "Check the name for a character that does not belong in it.",
            name, label, idn2_strerror(status)));
    }
    std::string wire(owned.get());
    if (wire.size() > MaxLabelLength) TooLong(label);
    return wire;
}

}  // namespace wrenhold::ondrel
