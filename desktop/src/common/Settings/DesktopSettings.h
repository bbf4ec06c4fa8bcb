#pragma once

#include "common/Settings/ThemeChoice.h"

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The desktop's own settings, as desktop.json keeps them. A value: settings made with no values
// are the defaults, and equal settings agree in all five members.
struct DesktopSettings {
    std::optional<std::string> TenantId{};  // the Entra tenant to sign in to; none: the home tenant
    // A rules file that the maker's other tools check values against; this program only carries it
    // through every save.
    std::optional<std::string> RulesFile{};
    bool UseAzureCli = false;  // sign in through the Azure command-line tool's session
    ThemeChoice Theme = ThemeChoice::System;
    bool Diagnostics = false;  // write the diagnostics log

    friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

}  // namespace wrenhold::desktop
