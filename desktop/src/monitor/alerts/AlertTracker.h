#pragma once

#include "monitor/alerts/AlertSettings.h"

#include <utility>

namespace wrenhold::monitor::alerts {

// The alert settings a delivery works under. This program only tests channels, so the tracker
// keeps no record of alerts sent.
class AlertTracker {
public:
    explicit AlertTracker(AlertSettings settings) : settings_(std::move(settings)) {}

    [[nodiscard]] const AlertSettings& Settings() const noexcept { return settings_; }

private:
    AlertSettings settings_;
};

}  // namespace wrenhold::monitor::alerts
