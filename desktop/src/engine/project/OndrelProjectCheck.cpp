#include "engine/project/OndrelProjectCheck.h"

#include <algorithm>

namespace wrenhold::ondrel {

bool OndrelProjectCheck::AllWell() const noexcept {
    const bool storeAnswers = !Store || Store->Reached();
    const bool checksMade =
        std::none_of(Monitors.begin(), Monitors.end(), [](const OndrelCheck& check) { return check.Failed(); });
    const bool channelsReady = std::all_of(Channels.begin(), Channels.end(), [](const ProjectChannelCheck& check) {
        return check.SecretSaved || !check.Channel.NeedsSecret();
    });
    return storeAnswers && checksMade && channelsReady;
}

}  // namespace wrenhold::ondrel
