#include "core/identity/RedirectListener.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/identity/FormEncoding.h"
#include "core/identity/LoopbackAcceptor.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/WithCancel.h"
#include "core/text/Text.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace wrenhold::core::identity {

using boost::asio::ip::tcp;

namespace {

// A browser sends its request at once; a connection that sends nothing is dropped after this.
constexpr std::chrono::seconds RequestTime{10};
constexpr std::size_t RequestHeadLimit = 16 * 1024;
// The authority's words on a failed sign-in, cut so that the message stays readable.
constexpr std::size_t DescriptionUnits = 300;

struct Page {
    int Status;
    const char* Reason;
    const char* Text;
};

constexpr Page SignedIn{200, "OK", "Signed in. You can close this page and return to Wrenhold."};
constexpr Page NotSignedIn{200, "OK",
                           "The sign-in did not finish. You can close this page; Wrenhold shows what happened."};
constexpr Page Refused{400, "Bad Request",
                       "This sign-in answer was not expected, so it was refused. Close this page and sign in from "
                       "Wrenhold again."};
constexpr Page NotFound{404, "Not Found", "There is nothing here."};
constexpr Page WrongMethod{405, "Method Not Allowed", "There is nothing here."};

std::string Render(const Page& page) {
    const std::string body = fmt::format(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Wrenhold sign-in</title></head>"
        "<body><p>{}</p></body></html>",
        page.Text);
    return fmt::format(
        "HTTP/1.1 {} {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nCache-Control: no-store\r\n"
        "Connection: close\r\n\r\n{}",
        page.Status, page.Reason, body.size(), body);
}

// What one request asked for, as far as the sign-in cares.
struct Request {
    std::string Method;
    std::string Path;
    FormFields Query;
};

std::optional<Request> ParseRequestLine(std::string_view head) {
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const std::size_t firstSpace = line.find(' ');
    const std::size_t secondSpace = line.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) return std::nullopt;
    const auto target = boost::urls::parse_origin_form(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    if (!target) return std::nullopt;
    auto query = DecodeForm(target->encoded_query());
    if (!query) return std::nullopt;
    return Request{std::string(line.substr(0, firstSpace)), std::string(target->path()), std::move(*query)};
}

// The outcome of one request: keep waiting, the code, or the authority's error.
struct Outcome {
    Page Answer;
    std::optional<std::string> Code;
    std::optional<std::string> Error;
};

Outcome Judge(const std::optional<Request>& request, const std::string& state) {
    if (!request) return {Refused, {}, {}};
    if (request->Method != "GET") return {WrongMethod, {}, {}};
    if (request->Path != "/") return {NotFound, {}, {}};
    if (FieldValue(request->Query, "state") != state) return {Refused, {}, {}};
    if (auto error = FieldValue(request->Query, "error")) {
        const auto description = FieldValue(request->Query, "error_description");
        std::string words =
            text::IsBlank(description)
                ? *error
                : *error + ": " + std::string(text::CutUtf16(text::Trim(*description), DescriptionUnits));
        return {NotSignedIn, {}, std::move(words)};
    }
    auto code = FieldValue(request->Query, "code");
    if (!code || code->empty()) return {Refused, {}, {}};
    return {SignedIn, std::move(code), {}};
}

std::vector<tcp::acceptor> ListenForTheBrowser(const boost::asio::any_io_executor& executor) {
    try {
        return ListenOnLoopback(executor);
    } catch (const boost::system::system_error& failure) {
        throw AuthenticationFailedException(
            fmt::format("The browser sign-in could not listen on this computer for the browser's answer ({}). Close "
                        "programs you do not need and sign in again.",
                        failure.code().message()),
            std::current_exception());
    }
}

}  // namespace

struct RedirectListener::State {
    explicit State(const boost::asio::any_io_executor& executor)
        : Acceptors(ListenForTheBrowser(executor)), Port(Acceptors.front().local_endpoint().port()) {}

    // 127.0.0.1 and, where the computer has it, ::1, on one port.
    std::vector<tcp::acceptor> Acceptors;
    std::uint16_t Port;
};

RedirectListener::RedirectListener(const boost::asio::any_io_executor& executor)
    : state_(std::make_shared<State>(executor)) {}

RedirectListener::~RedirectListener() = default;

std::uint16_t RedirectListener::Port() const noexcept {
    return state_->Port;
}

std::string RedirectListener::RedirectUri() const {
    return fmt::format("http://localhost:{}", Port());
}

namespace {

// One wait for the answer, shared by the coroutines that serve its connections. They all run on the
// waiter's strand, so they take turns with it.
struct Waiting {
    Waiting(const boost::asio::any_io_executor& executor, std::string state)
        : Done(executor, std::chrono::steady_clock::time_point::max()), ExpectedState(std::move(state)) {}

    // Ends the wait with the answer, or with the failure that stopped the listener, whichever comes
    // first.
    void Finish(Outcome answer) {
        if (Answer || Failure) return;
        Answer = std::move(answer);
        Done.cancel();
    }
    void Fail(std::exception_ptr failure) {
        if (Answer || Failure) return;
        Failure = std::move(failure);
        Done.cancel();
    }

    // Cancelled once the wait has ended.
    boost::asio::steady_timer Done;
    std::string ExpectedState;
    std::optional<Outcome> Answer;
    std::exception_ptr Failure;
};

// Reads one request's head within the time allowed; none when the connection fails, sends too much
// or takes too long.
boost::asio::awaitable<std::optional<std::string>> ReadHeadAsync(tcp::socket& socket, const CancelToken& token) {
    CancelSource limit{token};
    limit.CancelAfter(RequestTime);
    boost::asio::streambuf buffer(RequestHeadLimit);
    try {
        const std::size_t size =
            co_await boost::asio::async_read_until(socket, buffer, "\r\n\r\n", WithCancel(limit.Token()));
        co_return std::string(boost::asio::buffer_cast<const char*>(buffer.data()), size);
    } catch (const OperationCanceledException&) {
        // Too slow, or the wait is over.
    } catch (const boost::system::system_error&) {
        // A connection that broke or sent a head too long is simply dropped.
    }
    co_return std::nullopt;
}

// Answers one connection; the first answer that carries the state ends the wait.
boost::asio::awaitable<void> ServeAsync(tcp::socket socket, std::shared_ptr<Waiting> waiting, CancelToken token) {
    const std::optional<std::string> head = co_await ReadHeadAsync(socket, token);
    if (!head) co_return;
    Outcome outcome = Judge(ParseRequestLine(*head), waiting->ExpectedState);
    try {
        co_await boost::asio::async_write(socket, boost::asio::buffer(Render(outcome.Answer)), WithCancel(token));
    } catch (const std::exception&) {
        // The browser went away before it saw the page; the answer it brought still counts.
    }
    if (outcome.Code || outcome.Error) waiting->Finish(std::move(outcome));
}

// Takes connections on one of the listener's sockets until the token is cancelled, each served by a
// coroutine of its own, so that a connection that sends nothing (a browser's spare one) never holds up
// the one that brings the answer. A fault of the listening socket itself ends the wait, since the
// answer could no longer arrive.
boost::asio::awaitable<void> AcceptAsync(std::shared_ptr<tcp::acceptor> acceptor, std::shared_ptr<Waiting> waiting,
                                         CancelToken token) {
    const auto executor = co_await boost::asio::this_coro::executor;
    try {
        for (;;) {
            tcp::socket socket = co_await AcceptConnectionAsync(*acceptor, token);
            boost::asio::co_spawn(executor, ServeAsync(std::move(socket), waiting, token), boost::asio::detached);
        }
    } catch (const boost::system::system_error& failure) {
        waiting->Fail(std::make_exception_ptr(AuthenticationFailedException(
            fmt::format("The browser sign-in stopped listening for the browser's answer ({}). Sign in again.",
                        failure.code().message()),
            std::current_exception())));
    }
}

// Cancels the source when the scope ends, whichever way it ends.
class CancelOnExit {
public:
    explicit CancelOnExit(CancelSource& source) noexcept : source_(source) {}
    CancelOnExit(const CancelOnExit&) = delete;
    CancelOnExit& operator=(const CancelOnExit&) = delete;
    ~CancelOnExit() { source_.Cancel(); }

private:
    CancelSource& source_;
};

}  // namespace

boost::asio::awaitable<std::string> RedirectListener::WaitForCodeAsync(std::string state, CancelToken token) {
    const auto executor = co_await boost::asio::this_coro::executor;
    auto waiting = std::make_shared<Waiting>(executor, std::move(state));
    CancelSource serving{token};
    const CancelOnExit stopServing(serving);
    for (tcp::acceptor& acceptor : state_->Acceptors) {
        // Shares the listener's ownership, so that the socket outlives the coroutine that uses it.
        std::shared_ptr<tcp::acceptor> shared(state_, &acceptor);
        boost::asio::co_spawn(executor, AcceptAsync(std::move(shared), waiting, serving.Token()),
                              boost::asio::detached);
    }
    try {
        co_await waiting->Done.async_wait(WithCancel(token));
    } catch (const boost::system::system_error&) {
        // The timer was cancelled: by a connection or the listener when the wait has ended, else by
        // whoever awaits this.
        if (!waiting->Answer && !waiting->Failure) throw;
    }
    if (waiting->Failure) std::rethrow_exception(waiting->Failure);
    Outcome& outcome = *waiting->Answer;
    if (outcome.Error) {
        throw AuthenticationFailedException(
            fmt::format("The sign-in did not finish in the browser ({}). Sign in again to continue.", *outcome.Error));
    }
    co_return std::move(*outcome.Code);
}

}  // namespace wrenhold::core::identity
