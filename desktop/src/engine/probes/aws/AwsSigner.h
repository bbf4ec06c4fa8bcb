#pragma once

#include "core/http/HttpRequest.h"
#include "engine/probes/aws/AwsCredentials.h"

#include <chrono>
#include <string_view>

namespace wrenhold::ondrel {

// Signs requests with AWS Signature Version 4: adds X-Amz-Date, X-Amz-Security-Token for temporary
// credentials, X-Amz-Content-SHA256 for S3, and the Authorization header computed over the method,
// the path, the query, every header of the request and the body's hash.
//
// The request's address must be absolute and its path already percent-encoded as it is sent. The
// Host header that the HTTP client will send (the address's host, and its port when it names one)
// is signed without being added, since the client writes it itself.
class AwsSigner {
public:
    static void Sign(core::http::HttpRequest& request, const AwsCredentials& credentials, std::string_view region,
                     std::string_view service, std::chrono::system_clock::time_point now);
};

}  // namespace wrenhold::ondrel
