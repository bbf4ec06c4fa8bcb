#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/ProbeResult.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <chrono>

namespace wrenhold::ondrel {

// The probe of one monitor kind. One probe object serves every concurrent check of a project, so a
// probe keeps state between checks only in maps that are safe for concurrent use.
//
// CheckAsync gives what the probe found: the outcomes it recognises (a refusal, a wrong answer, an
// unreachable host) as a result that is down, and what it could not make as a failed result. Every
// other failure goes to the prober, which words it. nowUtc is the instant of the check, taken once by
// the prober, for counting days to an expiry. Every wait honours the token; a cancellation passes
// through untouched as OperationCanceledException.
class IOndrelProbe {
public:
    virtual ~IOndrelProbe() = default;

    [[nodiscard]] virtual boost::asio::awaitable<ProbeResult> CheckAsync(const OndrelMonitor& monitor,
                                                                         std::chrono::system_clock::time_point nowUtc,
                                                                         core::CancelToken cancel) = 0;

protected:
    IOndrelProbe() = default;
    IOndrelProbe(const IOndrelProbe&) = default;
    IOndrelProbe& operator=(const IOndrelProbe&) = default;
};

}  // namespace wrenhold::ondrel
