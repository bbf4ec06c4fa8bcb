#pragma once

namespace wrenhold::desktop {

// The theme the desktop shows, stored by name. A number read from the settings file is kept as it
// is, in range or not; a value outside the three shows as the system's theme.
enum class ThemeChoice : int {
    System = 0,  // follow the system's light or dark setting
    Light = 1,
    Dark = 2,
};

}  // namespace wrenhold::desktop
