#pragma once

#include "core/http/HttpClient.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstddef>
#include <future>

#include <gtest/gtest.h>
#include <string>

namespace wrenhold::core::http::testing {

struct Fetched {
    ResponseHead Head;
    HttpBody Body;
};

// Sends the request and reads the body up to the limit.
inline boost::asio::awaitable<Fetched> FetchAsync(HttpClient& client, HttpRequest request,
                                                  std::size_t limit = HttpResponse::NoLimit, CancelToken token = {}) {
    HttpResponse response = co_await client.SendAsync(std::move(request), token);
    HttpBody body = co_await response.ReadBodyAsync(limit, token);
    co_return Fetched{response.Head(), std::move(body)};
}

// A bound on a whole body for TimedHttpClient that the tests' small answers never reach.
inline constexpr std::size_t AnyAnswer = 1024 * 1024;

inline HttpRequest Get(std::string url) {
    HttpRequest request;
    request.Url = std::move(url);
    return request;
}

// The status of the response, for a future: a future's value must be default-constructible.
inline boost::asio::awaitable<int> StatusAsync(boost::asio::awaitable<HttpResponse> sending) {
    co_return (co_await std::move(sending)).StatusCode();
}

// Starts the coroutine on its own strand of the runtime and hands back its future.
template <typename T>
std::future<T> Spawn(Runtime& runtime, boost::asio::awaitable<T> work) {
    return boost::asio::co_spawn(runtime.NewStrand(), std::move(work), boost::asio::use_future);
}

// Bytes that differ from position to position, so that a cut or a reordering shows.
inline std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 23);
    }
    return bytes;
}

inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Expects the future to end with OperationCanceledException carrying the caller's token.
template <typename T>
void ExpectCanceledBy(std::future<T>& future, const CancelToken& caller) {
    try {
        (void)future.get();
        ADD_FAILURE() << "no exception";
    } catch (const OperationCanceledException& e) {
        EXPECT_TRUE(e.Token() == caller);
    }
}

}  // namespace wrenhold::core::http::testing
