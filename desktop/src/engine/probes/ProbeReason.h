#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The text as one sentence: its full stops at the end reduced to exactly one.
[[nodiscard]] std::string EndSentence(std::string_view text);

// A message as the probes give it to the user: ended as one sentence, with any secret it quotes masked.
[[nodiscard]] std::string ReasonOf(std::string_view message);

// A failure's reason as the probes word it for the user: the message of the innermost error it
// carries (a UserException's inner error or a nested exception), ended as one sentence, with any
// secret it quotes masked.
[[nodiscard]] std::string ProbeReason(const std::exception& error);

}  // namespace wrenhold::ondrel
