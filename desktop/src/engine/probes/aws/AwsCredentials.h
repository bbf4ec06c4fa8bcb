#pragma once

#include "core/crypto/Wiped.h"
#include "core/runtime/CancelToken.h"
#include "engine/project/OndrelMonitor.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <functional>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// The keys that sign AWS requests for one check. The secret key and the session token are wiped
// when the credentials end; neither is ever written to a log, an error or a check.
struct AwsCredentials {
    std::string AccessKeyId;
    core::Wiped<std::string> SecretAccessKey{std::string()};
    // Present for temporary credentials (an assumed role, a single sign-on session).
    std::optional<core::Wiped<std::string>> SessionToken;
};

// Signs an aws monitor in for one check. Fails with OndrelException, whose message the check shows,
// when the monitor cannot be signed in.
using AwsCredentialFactory =
    std::function<boost::asio::awaitable<AwsCredentials>(const OndrelMonitor& monitor, core::CancelToken cancel)>;

}  // namespace wrenhold::ondrel
