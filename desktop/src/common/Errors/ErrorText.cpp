#include "common/Errors/ErrorText.h"

#include "core/azure/AzureRestException.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/diagnostics/SecretScrubber.h"
#include "core/text/Text.h"

#include <string_view>
#include <vector>

namespace wrenhold::desktop {
namespace {

constexpr std::string_view ClientAddress = "Client address:";
constexpr std::string_view AllowAddress = ". Add it under the vault's Networking, or use an allowed network.";

std::vector<std::string_view> TrimmedLines(std::string_view message) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = message.find('\n', start);
        lines.push_back(text::Trim(message.substr(start, end - start)));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

std::string AzureLine(std::string_view message) {
    const std::vector<std::string_view> lines = TrimmedLines(message);
    if (message.find("ForbiddenByFirewall") == std::string_view::npos) return std::string(lines.front());
    for (const std::string_view line : lines) {
        if (line.starts_with(ClientAddress)) {
            return "The vault's firewall blocks your address " +
                   std::string(text::Trim(line.substr(ClientAddress.size()))) + std::string(AllowAddress);
        }
    }
    return "The vault's firewall blocks your network. Add your address under the vault's Networking, or use an "
           "allowed network.";
}

}  // namespace

std::string ErrorText::Short(const std::exception& failure) {
    core::diagnostics::DiagnosticLog::Error("Screen", "What the screen shows", failure);
    // Scrubbed whole before a line is taken: a private key or a quoted value may span lines.
    std::string scrubbed = core::diagnostics::SecretScrubber::Scrub(failure.what());
    if (dynamic_cast<const core::azure::AzureRestException*>(&failure) != nullptr) return AzureLine(scrubbed);
    return scrubbed;
}

}  // namespace wrenhold::desktop
