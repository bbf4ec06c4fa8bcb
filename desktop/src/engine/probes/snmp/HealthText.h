#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace wrenhold::ondrel {

// How long an SNMP exchange waited, in words.
class HealthText {
public:
    HealthText() = delete;

    // The timeout times the attempts in whole seconds ("10 seconds", "1 second"), rounded half to
    // even and at most 2,147,483,647.
    [[nodiscard]] static std::string Seconds(std::chrono::milliseconds timeout, std::int32_t attempts);
};

}  // namespace wrenhold::ondrel
