#include "monitor/alerts/WebhookAddress.h"

#include "core/text/Text.h"

#include <boost/url/parse.hpp>

namespace wrenhold::monitor::alerts {

std::optional<std::string> WebhookHost(std::string_view address) {
    const auto parsed = boost::urls::parse_absolute_uri(address);
    // The scheme is compared as the parser knows it, whatever its case.
    if (!parsed || parsed->scheme_id() != boost::urls::scheme::https || parsed->encoded_host().empty()) {
        return std::nullopt;
    }
    return text::ToLower(parsed->encoded_host());
}

}  // namespace wrenhold::monitor::alerts
