#pragma once

#include "app/ViewModels/Sparkline.h"
#include "engine/store/OndrelFigure.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace wrenhold::desktop {

// What the history store says of one monitor for the overview: the last hour's response times,
// oldest first, and the availability over the last 30 days.
struct StoredLines {
    std::vector<TimedValue> Responses{};
    ondrel::OndrelFigure Ondrel{};

    friend bool operator==(const StoredLines&, const StoredLines&) = default;
};

// Stored lines by monitor key (OndrelProject::KeyOf), compared exactly.
using StoredLinesMap = std::unordered_map<std::string, StoredLines>;

}  // namespace wrenhold::desktop
