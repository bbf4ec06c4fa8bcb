#pragma once

#include "core/UserException.h"

#include <optional>
#include <string>
#include <string_view>

// Text that arrives in a charset its sender names, such as an HTTP answer's
// "application/json; charset=ISO-8859-1", made into the UTF-8 text the rest of the program reads.
namespace wrenhold::text {

// A charset that this system cannot convert from; the message names it.
class UnknownCharsetException : public core::UserException {
public:
    explicit UnknownCharsetException(const std::string& charset);
};

// The charset parameter of a media type ("text/html; charset=\"utf-8\"" gives utf-8), without
// quotes; none when there is no such parameter or it is empty. The parameter's name is matched
// ignoring case.
[[nodiscard]] std::optional<std::string> CharsetOf(std::string_view mediaType);

// The bytes, written in `charset`, as UTF-8. UTF-8 itself (by any spelling of its name) is given
// back unchanged, so that a strict reader can still point at a byte that is not UTF-8; any other
// charset the system's converter knows is converted, a byte sequence it cannot convert becoming
// U+FFFD. Throws UnknownCharsetException for a charset it does not know.
[[nodiscard]] std::string DecodeCharset(std::string_view bytes, std::string_view charset);

}  // namespace wrenhold::text
