#include "monitor/alerts/WebhookAddress.h"

#include "core/http/AddressParts.h"

namespace wrenhold::monitor::alerts {

std::optional<std::string> WebhookHost(std::string_view address) {
    std::optional<core::http::AddressParts> parts = core::http::PartsOf(address);
    if (!parts || parts->Scheme != "https" || parts->Host.empty()) return std::nullopt;
    return std::move(parts->Host);
}

}  // namespace wrenhold::monitor::alerts
