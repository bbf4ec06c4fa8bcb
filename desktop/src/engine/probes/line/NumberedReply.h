#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/project/SharedList.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

class TextProtocol;

// One numbered reply of an SMTP or FTP server: one or more lines that each start with a three-digit
// code, where a dash after the code ("250-") announces another line and any other line ends the
// reply; the last line's code is the reply's, whether or not it repeats the first one's. A line
// without a code, even inside a reply, is no reply. Equality compares the code and the identity of
// the list of lines.
struct NumberedReply {
    std::int32_t Code = 0;
    // Each line of the reply from its fifth character on (empty for a line of three or four
    // characters).
    SharedList<std::string> Lines{};

    // The first line's text; empty when there are no lines.
    [[nodiscard]] std::string Text() const;
    // The code, a blank and Text, trimmed: "250 Hello there", or "220" for a reply without text.
    [[nodiscard]] std::string Words() const;

    // The most a reply's lines may hold together. Real replies (an EHLO list, an FTP FEAT list) are
    // a few hundred bytes; this bounds a server that never ends one.
    static constexpr std::size_t MaxReplyBytes = 64 * 1024;

    // Reads one whole reply. Throws OndrelException when the connection ends before the reply does
    // ("The server closed the connection."), when a line is not a numbered one, and when the
    // reply grows beyond MaxReplyBytes; the connection's own failures pass through.
    [[nodiscard]] static boost::asio::awaitable<NumberedReply> ReadAsync(TextProtocol& protocol,
                                                                         core::CancelToken cancel);

    // A server text as the probes quote it: its first 120 characters and "..." when it is longer.
    [[nodiscard]] static std::string Cut(std::string_view text);

    friend bool operator==(const NumberedReply&, const NumberedReply&) = default;
};

}  // namespace wrenhold::ondrel
