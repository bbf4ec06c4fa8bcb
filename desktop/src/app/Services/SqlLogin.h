#pragma once

#include <string>

namespace wrenhold::desktop {

// A SQL login as the password prompts tell logins apart: its server and user name, trimmed.
struct SqlLogin {
    std::string Server;
    std::string UserName;

    friend bool operator==(const SqlLogin&, const SqlLogin&) = default;
};

}  // namespace wrenhold::desktop
