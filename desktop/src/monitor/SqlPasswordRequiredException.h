#pragma once

#include "core/UserException.h"

#include <exception>
#include <string>

namespace wrenhold::monitor {

// A SQL Server login cannot sign in: its password is not known, or SQL Server refused the one
// given. Screens word it from UserName and Server and ask the user for the password. It is no
// MonitorException on purpose: the history store turns SQL Server errors into those and lets this
// one pass, so that its caller can ask for the password.
class SqlPasswordRequiredException : public core::UserException {
public:
    SqlPasswordRequiredException(std::string server, std::string userName, bool wasRefused,
                                 std::exception_ptr inner = nullptr);

    [[nodiscard]] const std::string& Server() const noexcept { return server_; }
    [[nodiscard]] const std::string& UserName() const noexcept { return userName_; }
    [[nodiscard]] bool WasRefused() const noexcept { return wasRefused_; }

private:
    std::string server_;
    std::string userName_;
    bool wasRefused_;
};

}  // namespace wrenhold::monitor
