#include "engine/probes/line/NumberedReply.h"

#include "core/text/Text.h"
#include "engine/probes/line/TextProtocol.h"
#include "engine/project/OndrelException.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

namespace {

// The number in a line's first three characters, read as ordinary integer parsing reads a number:
// white space around the digits and a leading sign are allowed (" 25" and "+25" read as 25).
std::optional<std::int32_t> CodeOf(std::string_view line) {
    if (line.size() < 3) {
        return std::nullopt;
    }
    std::string_view digits = text::Trim(line.substr(0, 3));
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string TextAfterCode(std::string_view line) {
    return line.size() < 5 ? std::string() : std::string(line.substr(4));
}

// The next line of a reply, counted into the bytes the reply holds so far.
boost::asio::awaitable<std::string> NextLineAsync(TextProtocol& protocol, std::size_t& held, core::CancelToken cancel) {
    std::optional<std::string> line = co_await protocol.ReadLineAsync(std::move(cancel));
    if (!line) {
        throw OndrelException("The server closed the connection.");
    }
    held += line->size();
    if (held > NumberedReply::MaxReplyBytes) {
        throw OndrelException("The server sent a reply longer than 64 KB, which is not a reply in its protocol.");
    }
    co_return std::move(*line);
}

}  // namespace

std::string NumberedReply::Text() const { return Lines->empty() ? std::string() : Lines->front(); }

std::string NumberedReply::Words() const {
    return std::string(text::Trim(std::to_string(Code) + " " + Text()));
}

std::string NumberedReply::Cut(std::string_view text) {
    constexpr std::size_t limit = 120;
    if (text::Utf16Length(text) <= limit) {
        return std::string(text);
    }
    return std::string(text::CutUtf16(text, limit)) + "...";
}

boost::asio::awaitable<NumberedReply> NumberedReply::ReadAsync(TextProtocol& protocol, core::CancelToken cancel) {
    std::vector<std::string> lines;
    std::size_t held = 0;
    // Every line of a reply is numbered; a dash after the number announces another line, and any
    // other line ends the reply with its own number, whether or not it repeats the first one's.
    for (;;) {
        const std::string line = co_await NextLineAsync(protocol, held, cancel);
        const std::optional<std::int32_t> code = CodeOf(line);
        if (!code) {
            throw OndrelException("The server said \"" + Cut(line) + "\", which is not a reply in its protocol.");
        }
        lines.push_back(TextAfterCode(line));
        if (line.size() < 4 || line[3] != '-') {
            co_return NumberedReply{.Code = *code, .Lines = SharedList<std::string>(std::move(lines))};
        }
    }
}

}  // namespace wrenhold::ondrel
