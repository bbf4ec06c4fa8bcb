#pragma once

#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <string>

namespace wrenhold::core::identity {

// The end of the browser sign-in: a small HTTP listener on the loopback addresses only (127.0.0.1,
// and ::1 where the computer has it, on one port the system picks), to which the authority sends the
// browser back with the authorization code. Only an answer that carries the state this sign-in sent
// is taken; every other request is answered with a refusal and the listener goes on waiting. Pages it
// shows hold fixed text only, never what the request carried.
class RedirectListener {
public:
    // Listens at once; throws AuthenticationFailedException when no port can be had.
    explicit RedirectListener(const boost::asio::any_io_executor& executor);
    RedirectListener(const RedirectListener&) = delete;
    RedirectListener& operator=(const RedirectListener&) = delete;
    ~RedirectListener();

    [[nodiscard]] std::uint16_t Port() const noexcept;

    // "http://localhost:" and the port: the redirect address registered for desktop clients.
    [[nodiscard]] std::string RedirectUri() const;

    // Serves requests until one carries `state`, and gives its code. An answer with that state that
    // carries an error (the user refused, the authority failed) throws AuthenticationFailedException
    // naming the error, as does a listening socket that fails for good; a connection that fails, or
    // running out of descriptors for a while, does not end the wait. OperationCanceledException when
    // the token is cancelled. Connections are served
    // at once, each by a coroutine of its own on the caller's executor: call it on a strand.
    [[nodiscard]] boost::asio::awaitable<std::string> WaitForCodeAsync(std::string state, CancelToken token);

    // The listening sockets, shared with the coroutines that take their connections.
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace wrenhold::core::identity
