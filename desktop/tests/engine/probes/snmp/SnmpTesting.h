#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel::testing {

// The message of the OndrelException the call throws, or "(accepted)" when it throws none.
template <typename Call>
std::string RefusalOf(Call call) {
    try {
        call();
    } catch (const OndrelException& e) {
        return e.what();
    }
    return "(accepted)";
}

// Octets from hexadecimal digits; blanks between them are ignored.
inline std::vector<std::uint8_t> Hex(std::string_view digits) {
    std::vector<std::uint8_t> octets;
    int high = -1;
    for (const char c : digits) {
        if (c == ' ') {
            continue;
        }
        const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = value;
        } else {
            octets.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    return octets;
}

}  // namespace wrenhold::ondrel::testing
