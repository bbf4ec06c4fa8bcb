#include "core/text/Regex.h"
#include "core/text/Text.h"
#include "engine/probes/ftp/FtpProbe.h"
#include "engine/probes/line/LineFailures.h"
#include "engine/probes/mail/MailProbe.h"
#include "engine/probes/url/UrlProbe.h"

#include <charconv>
#include <exception>
#include <utility>

namespace wrenhold::ondrel {

namespace {

// The six numbers of a PASV reply, anywhere in its text: four of the host's address, which is not
// used, and the port's high and low byte.
const text::Regex& PassiveNumbers() {
    static const text::Regex numbers(
        R"(\(?(?<h1>\d{1,3}),(?<h2>\d{1,3}),(?<h3>\d{1,3}),(?<h4>\d{1,3}),(?<high>\d{1,3}),(?<low>\d{1,3})\)?)");
    return numbers;
}

// A byte written in decimal with one to three digits, or none above 255.
std::optional<std::uint16_t> ByteOf(std::string_view digits) {
    std::uint16_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value <= 255 ? std::optional<std::uint16_t>(value) : std::nullopt;
}

// Reads the listing from the data connection, with TLS when the control connection has it, and
// closes the data connection: servers send the transfer's closing reply only once the client has
// closed it.
boost::asio::awaitable<std::string> ReadListingAsync(TextProtocol data, const TextProtocol& control,
                                                     core::CancelToken cancel) {
    if (control.Secure()) {
        co_await data.SecureAsync(control, cancel);
    }
    std::string listing = co_await data.ReadAllAsync(FtpProbe::ListingLimit, cancel);
    // What is beyond the limit is read and dropped, so that the server finishes sending and
    // reports the transfer done instead of waiting for room to write.
    co_await data.DrainAsync(std::move(cancel));
    co_return listing;
}

boost::asio::awaitable<FtpProbe::Listing> TransferAsync(TextProtocol& control, TextProtocol data,
                                                        core::CancelToken cancel) {
    const NumberedReply started = co_await MailProbe::CommandAsync(control, "NLST", std::nullopt, "NLST", cancel);
    if (started.Code != 150 && started.Code != 125) {
        co_return FtpProbe::Listing{.Problem = "NLST was answered with " + started.Words() + "."};
    }
    const std::string listing = co_await ReadListingAsync(std::move(data), control, cancel);
    const NumberedReply ended = co_await NumberedReply::ReadAsync(control, std::move(cancel));
    if (ended.Code != 226 && ended.Code != 250) {
        co_return FtpProbe::Listing{.Problem = "The listing ended with " + ended.Words() + "."};
    }
    co_return FtpProbe::Listing{.Entries = FtpProbe::CountNames(listing)};
}

}  // namespace

std::optional<std::uint16_t> FtpProbe::PassivePort(std::string_view text) {
    const std::optional<text::RegexMatch> match = PassiveNumbers().Search(text);
    if (!match) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> high = ByteOf(*match->Group("high"));
    const std::optional<std::uint16_t> low = ByteOf(*match->Group("low"));
    if (!high || !low || (*high == 0 && *low == 0)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*high * 256 + *low);
}

std::int32_t FtpProbe::CountNames(std::string_view listing) {
    std::int32_t names = 0;
    while (!listing.empty()) {
        const std::size_t feed = listing.find('\n');
        const std::string_view line = listing.substr(0, feed);
        if (!text::Trim(line).empty()) {
            ++names;
        }
        listing.remove_prefix(feed == std::string_view::npos ? listing.size() : feed + 1);
    }
    return names;
}

boost::asio::awaitable<FtpProbe::Listing> FtpProbe::ListAsync(TextProtocol& protocol, const TextProtocolTls& tls,
                                                              core::CancelToken cancel) {
    std::optional<std::string> failure;
    try {
        const NumberedReply passive = co_await MailProbe::CommandAsync(protocol, "PASV", std::nullopt, "PASV", cancel);
        const std::optional<std::uint16_t> port = passive.Code == 227 ? PassivePort(passive.Text()) : std::nullopt;
        if (!port) {
            co_return Listing{.Problem = "PASV was answered with " + passive.Words() + "."};
        }
        // The address in the reply is often a private one behind the server's router, and the host
        // name may stand for several servers, so the data connection goes to the address the
        // control connection reached.
        TextProtocol data = co_await protocol.ConnectBesideAsync(*port, tls, cancel);
        co_return co_await TransferAsync(protocol, std::move(data), std::move(cancel));
    } catch (const LineConnectException& error) {
        failure = error.what();
    } catch (const LineTlsException& error) {
        failure = error.what();
    } catch (const LineBrokenException& error) {
        failure = error.what();
    }
    co_return Listing{.Problem = "The data connection failed. " + UrlProbe::Reason(*failure)};
}

}  // namespace wrenhold::ondrel
