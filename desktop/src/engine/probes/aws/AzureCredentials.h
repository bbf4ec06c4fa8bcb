#pragma once

#include "core/identity/ITokenCredential.h"
#include "core/runtime/CancelToken.h"
#include "engine/project/OndrelMonitor.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <functional>
#include <memory>

namespace wrenhold::ondrel {

// Signs an azure monitor in for one check: gives the Microsoft Entra token credential that reads
// Resource Manager for it. Fails with SignInRequiredException or OndrelException, whose message the
// check shows, when nobody can sign in for the monitor.
using AzureCredentialFactory = std::function<boost::asio::awaitable<std::shared_ptr<core::identity::ITokenCredential>>(
    const OndrelMonitor& monitor, core::CancelToken cancel)>;

}  // namespace wrenhold::ondrel
