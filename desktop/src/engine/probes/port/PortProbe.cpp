#include "engine/probes/port/PortProbe.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/WithCancel.h"
#include "core/text/Text.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/net/TcpPort.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelCheck.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace wrenhold::ondrel {
namespace {

using boost::asio::ip::tcp;

ProbeResult NotConnected(std::int32_t port, const std::string& message) {
    return ProbeResult{
        .Up = false,
        .Summary = fmt::format("Could not connect to port {}. {}", port, UrlProbe::Reason(message)),
        .Error = message,
    };
}

// The bytes as ASCII text up to the first line feed, trimmed.
std::string GreetingText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\n'));
    std::string text(bytes);
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }, '?');
    return std::string(text::Trim(text));
}

bool Contains(std::string_view text, std::string_view part) {
    return text::FoldCase(text).find(text::FoldCase(part)) != std::string::npos;
}

std::string Quoted(std::string_view text) { return fmt::format("\"{}\"", text); }

ProbeResult Judged(const OndrelMonitor& monitor, const std::string& words, double ms, const std::string& greeting) {
    const std::string said = greeting.empty() ? "nothing" : greeting;
    const std::string& expect = *monitor.Expect;
    const bool up = Contains(greeting, expect);
    return ProbeResult{
        .Up = up,
        .Summary = up ? fmt::format("Answered on port {} in {} and said {}.", monitor.Port, words, Quoted(greeting))
                      : fmt::format("Answered on port {} in {}, but said {}, not {}.", monitor.Port, words,
                                    greeting.empty() ? said : Quoted(greeting), Quoted(expect)),
        .ResponseMs = ms,
        .Details = SharedList<CheckDetail>{CheckDetail{.Name = "Said", .Value = said}},
    };
}

}  // namespace

boost::asio::awaitable<ProbeResult> PortProbe::CheckAsync(const OndrelMonitor& monitor,
                                                          std::chrono::system_clock::time_point /*nowUtc*/,
                                                          core::CancelToken cancel) {
    const std::uint16_t port = TcpPort(monitor);
    const auto started = std::chrono::steady_clock::now();
    const auto executor = co_await boost::asio::this_coro::executor;
    tcp::socket connection(executor);
    try {
        const auto endpoints = co_await ResolveEndpointsAsync(monitor.Address, port, cancel);
        co_await boost::asio::async_connect(connection, endpoints, core::WithCancel(cancel));
    } catch (const boost::system::system_error& e) {
        co_return NotConnected(monitor.Port, e.code().message());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const std::string words = OndrelCheck::Milliseconds(ms);

    if (!monitor.Expect) {
        co_return ProbeResult{
            .Up = true,
            .Summary = fmt::format("Answered on port {} in {}.", monitor.Port, words),
            .ResponseMs = ms,
        };
    }
    const std::string greeting = co_await GreetingAsync(connection, cancel);
    co_return Judged(monitor, words, ms, greeting);
}

boost::asio::awaitable<std::string> PortProbe::GreetingAsync(tcp::socket& connection, core::CancelToken cancel) {
    core::CancelSource window{cancel};
    window.CancelAfter(GreetingTime);
    std::array<char, GreetingBytes> buffer{};
    std::size_t held = 0;
    while (held < buffer.size()) {
        std::size_t read = 0;
        try {
            read = co_await connection.async_read_some(boost::asio::buffer(buffer.data() + held, buffer.size() - held),
                                                       core::WithCancel(window.Token()));
        } catch (const core::OperationCanceledException&) {
            if (cancel.IsCancellationRequested()) throw core::OperationCanceledException(cancel);
            break;  // the greeting's time is up: judge what came
        } catch (const boost::system::system_error& e) {
            if (e.code() != boost::asio::error::eof) throw;
            break;
        }
        const std::string_view fresh(buffer.data() + held, read);
        held += read;
        if (read == 0 || fresh.find('\n') != std::string_view::npos) break;
    }
    co_return GreetingText(std::string_view(buffer.data(), held));
}

}  // namespace wrenhold::ondrel
