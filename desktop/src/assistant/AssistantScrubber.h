#pragma once

#include <string>
#include <string_view>

namespace wrenhold::assistant {

// The filter every text passes before the assistant sends it to a provider or shows a provider's
// words: the program's secret scrubber, and then the token of every heartbeat address replaced by
// "<token>". A heartbeat address (the listener's address, "/heartbeat/" and the monitor's token)
// lets anyone who holds it report the job as done, so the model never sees one whole.
class AssistantScrubber {
public:
    // Empty in, empty out; never fails.
    [[nodiscard]] static std::string Scrub(std::string_view text);
};

}  // namespace wrenhold::assistant
