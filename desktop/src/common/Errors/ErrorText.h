#pragma once

#include <exception>
#include <string>

namespace wrenhold::desktop {

// The one line a screen shows for a failure, from every view model alike.
class ErrorText {
public:
    // Writes the whole failure to the diagnostics log (area "Screen", when the log is on) and gives
    // the line to show: the failure's message scrubbed like every text that leaves the engine (a
    // SQL error may quote a row's values, an answer may carry a credential), and otherwise unchanged,
    // except for a failed Azure request, whose message carries the service's answer over several
    // lines: of that, its first line, trimmed, or, when the answer is the key vault's firewall
    // refusing the caller, a sentence that says which address to allow.
    [[nodiscard]] static std::string Short(const std::exception& failure);
};

}  // namespace wrenhold::desktop
