#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::monitor::alerts {

// The host of a webhook address, lower-cased, when the address is an absolute https address with
// a host; nothing otherwise. Only the host may be named in messages: the rest of a webhook
// address is its secret.
[[nodiscard]] std::optional<std::string> WebhookHost(std::string_view address);

}  // namespace wrenhold::monitor::alerts
