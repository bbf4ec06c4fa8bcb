#pragma once

#include <string_view>

namespace wrenhold::monitor::alerts {

// The kind of failure of a webhook request that could not be made or whose answer could not be
// read, in words for the delivery's error: "NameResolutionError", "ConnectionError",
// "SecureConnectionError", "HttpProtocolError", "InvalidResponse", "ResponseEnded",
// "ConfigurationLimitExceeded", or "Unknown". Given the HTTP client's (libcurl's) result code.
[[nodiscard]] std::string_view WebhookFailureCategory(int curlCode) noexcept;

// The standard reason phrase of an HTTP status code ("Bad Request"), or "" for one without.
[[nodiscard]] std::string_view StandardReasonPhrase(int statusCode) noexcept;

}  // namespace wrenhold::monitor::alerts
