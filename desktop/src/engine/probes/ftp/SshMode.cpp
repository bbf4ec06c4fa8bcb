#include "core/text/Text.h"
#include "engine/probes/ftp/FtpProbe.h"
#include "engine/probes/mail/MailWords.h"
#include "engine/probes/net/TcpPort.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelException.h"

#include <chrono>
#include <exception>
#include <utility>

namespace wrenhold::ondrel {

namespace {

// The prefix of an SSH server's identification line; lines before it are the server's own
// notices, which SSH allows.
constexpr std::string_view SshPrefix = "SSH-";

// The server's software in its identification line "SSH-2.0-software comments": what follows the
// first eight characters up to the first blank, or the whole line when it is no longer than that.
std::string SoftwareOf(std::string_view line) {
    constexpr std::size_t versionLength = 8;
    if (text::Utf16Length(line) <= versionLength) {
        return std::string(line);
    }
    const std::string_view rest = line.substr(text::CutUtf16(line, versionLength).size());
    return std::string(rest.substr(0, rest.find(' ')));
}

}  // namespace

boost::asio::awaitable<ProbeResult> FtpProbe::SshAsync(const OndrelMonitor& monitor, core::CancelToken cancel) {
    const std::uint16_t port = TcpPort(monitor);
    std::optional<ProbeResult> result;
    std::exception_ptr failure;
    try {
        const auto started = std::chrono::steady_clock::now();
        TextProtocol protocol = co_await TextProtocol::ConnectAsync(monitor.Address, port, false, {}, cancel);
        std::optional<std::string> line;
        do {
            line = co_await protocol.ReadLineAsync(cancel);
            if (!line) {
                throw OndrelException(mail::Endpoint(monitor) + " closed the connection before identifying itself.");
            }
        } while (!line->starts_with(SshPrefix));
        co_await protocol.WriteLineAsync(SshIdentification, cancel);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
        result = ProbeResult{.Up = true,
                             .Summary = "Answers SSH on port " + std::to_string(monitor.Port) + " in " +
                                        OndrelCheck::Milliseconds(elapsed.count()) + ": " + SoftwareOf(*line) +
                                        ". Signing in is not checked.",
                             .ResponseMs = elapsed.count(),
                             .Details = SharedList<CheckDetail>(
                                 {CheckDetail{.Name = "Server", .Value = NumberedReply::Cut(*line)}})};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        result = mail::DownResult(monitor, failure);
        if (!result) {
            std::rethrow_exception(failure);
        }
    }
    co_return std::move(*result);
}

}  // namespace wrenhold::ondrel
