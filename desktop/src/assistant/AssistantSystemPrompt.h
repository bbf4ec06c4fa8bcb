#pragma once

#include <string_view>

namespace wrenhold::assistant {

// The instructions sent unchanged with every request: who the assistant is, the facts of its
// situation, its rules and the form of its answers. It names no tool; the CONTEXT block's Tool line
// says which tool asks.
class AssistantSystemPrompt {
public:
    // 2,616 characters in four blocks separated by an empty line; lines end with CR LF, and there
    // is no line break at its end.
    static const std::string_view Text;
};

}  // namespace wrenhold::assistant
