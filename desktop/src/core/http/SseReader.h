#pragma once

#include "core/http/HttpResponse.h"
#include "core/http/SseParser.h"
#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <deque>
#include <optional>

namespace wrenhold::core::http {

// Reads a response's body as a server-sent event stream, event by event as the server sends them:
// each event is handed on as soon as its bytes have arrived, never after the whole body. Owns the
// response: dropping the reader before the stream ends closes the connection.
class SseReader {
public:
    // The most a whole stream may carry. A long streamed answer is a few megabytes; a server that
    // goes on beyond this is not the one the program means to read, and would keep it busy for good.
    static constexpr std::size_t MaxStreamBytes = 64 * 1024 * 1024;

    // `maxStreamBytes` bounds the whole body (see MaxStreamBytes).
    explicit SseReader(HttpResponse response, std::size_t maxStreamBytes = MaxStreamBytes);

    // The next event, or none once the stream has ended. Failures as for HttpResponse::ReadChunkAsync,
    // HttpException for a line or an event beyond SseParser's bounds, and HttpAnswerTooLargeException
    // once the events complete within the stream's bound have been taken and the body goes on beyond
    // it; after a failure the reader is of no further use.
    [[nodiscard]] boost::asio::awaitable<std::optional<SseEvent>> NextAsync(CancelToken token);

private:
    HttpResponse response_;
    std::size_t maxStreamBytes_;
    std::size_t received_ = 0;
    // The body went on beyond maxStreamBytes_: once the events before the bound are taken, the reader fails.
    bool beyondBound_ = false;
    SseParser parser_;
    std::deque<SseEvent> ready_;
    bool ended_ = false;
};

}  // namespace wrenhold::core::http
