#pragma once

#include "core/http/HttpResponse.h"
#include "core/http/SseParser.h"
#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <deque>
#include <optional>

namespace wrenhold::core::http {

// Reads a response's body as a server-sent event stream, event by event as the server sends them.
// Owns the response: dropping the reader before the stream ends closes the connection.
class SseReader {
public:
    explicit SseReader(HttpResponse response);

    // The next event, or none once the stream has ended. Failures as for HttpResponse::ReadChunkAsync,
    // and HttpException for a line or an event beyond SseParser's bounds; after a failure the reader
    // is of no further use.
    [[nodiscard]] boost::asio::awaitable<std::optional<SseEvent>> NextAsync(CancelToken token);

private:
    HttpResponse response_;
    SseParser parser_;
    std::deque<SseEvent> ready_;
    bool ended_ = false;
};

}  // namespace wrenhold::core::http
