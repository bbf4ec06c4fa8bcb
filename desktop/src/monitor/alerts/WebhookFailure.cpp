#include "monitor/alerts/WebhookFailure.h"

// Boost 1.81's string_view header uses std::ostream without including it.
#include <ostream>

#include <boost/beast/http/status.hpp>
#include <curl/curl.h>

namespace wrenhold::monitor::alerts {

std::string_view WebhookFailureCategory(int curlCode) noexcept {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "NameResolutionError";
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return "ConnectionError";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return "SecureConnectionError";
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3:
            return "HttpProtocolError";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return "InvalidResponse";
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return "ResponseEnded";
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_FILESIZE_EXCEEDED:
            return "ConfigurationLimitExceeded";
        default:
            return "Unknown";
    }
}

std::string_view StandardReasonPhrase(int statusCode) noexcept {
    if (statusCode < 0 || statusCode > 999) {
        return "";
    }
    namespace beast = boost::beast::http;
    const beast::status status = beast::int_to_status(static_cast<unsigned>(statusCode));
    if (status == beast::status::unknown) {
        return "";
    }
    const auto phrase = beast::obsolete_reason(status);
    return {phrase.data(), phrase.size()};
}

}  // namespace wrenhold::monitor::alerts
