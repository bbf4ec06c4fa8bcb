#pragma once

#include <string>

namespace wrenhold::desktop {

// The account name of the user this program runs as (the system's login name, not a display name),
// as the history store records who started a window or wrote an incident's note; empty when the
// system knows no name for the user.
[[nodiscard]] std::string UserAccountName();

}  // namespace wrenhold::desktop
