#pragma once

#include "common/Settings/ThemeChoice.h"
#include "common/Themes/AppTheme.h"

namespace wrenhold::desktop {

class SettingsStore;

// Keeps the application's theme in step with the saved choice.
class ThemeSwitcher {
public:
    // Sets the theme to the store's current choice at once, and again after every save, for as long
    // as the store lives.
    static void Follow(AppTheme& theme, SettingsStore& store);

    // Light and Dark give their variants; System, and any number outside the choices that a
    // settings file held, the default variant, which follows the operating system.
    [[nodiscard]] static ThemeVariant ToVariant(ThemeChoice choice) noexcept;
};

}  // namespace wrenhold::desktop
