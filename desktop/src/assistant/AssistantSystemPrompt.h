#pragma once

#include <string_view>

namespace wrenhold::assistant {

// The instructions sent unchanged with every request: who the assistant is, the facts of its
// situation, its rules, the form of its answers, and how to answer inside each of the maker's other
// tools. It names no tool of its own; the CONTEXT block's Tool line says which tool asks.
class AssistantSystemPrompt {
public:
    // 7,419 characters in five blocks separated by an empty line; lines end with CR LF, and there
    // is no line break at its end.
    static const std::string_view Text;
};

}  // namespace wrenhold::assistant
