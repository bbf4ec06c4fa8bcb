#pragma once

#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// One label of a DNS name as it goes on the wire: an ASCII label as it is, any other as its IDNA
// A-label ("xn--..."; IDNA 2008 with the non-transitional mapping of UTS 46, so letter case is
// folded and "ß" kept). `name` is the whole name, for the message. Throws OndrelException for a
// label that has no A-label (a character that international names do not allow, text that is not
// UTF-8) and for one whose form on the wire would be longer than 63 bytes.
[[nodiscard]] std::string IdnaLabel(std::string_view label, std::string_view name);

}  // namespace wrenhold::ondrel
