#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::monitor::alerts {

// The outcome of delivering one message through one channel.
struct AlertDelivery {
    std::string Channel{};         // the channel's name
    std::int32_t Alerts = 0;       // how many alerts the message carried, as the caller gave it
    std::optional<std::string> Error{};  // the text to show; none when the message went out

    friend bool operator==(const AlertDelivery&, const AlertDelivery&) = default;
};

}  // namespace wrenhold::monitor::alerts
