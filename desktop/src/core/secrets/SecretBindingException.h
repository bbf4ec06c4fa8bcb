#pragma once

#include "core/UserException.h"

#include <string>

namespace wrenhold::core {

// The record of which project and server each saved secret is for cannot be read or written, so no
// secret is used or recorded. The message names the file and says what to do.
class SecretBindingException : public UserException {
public:
    explicit SecretBindingException(const std::string& message) : UserException(message) {}
};

}  // namespace wrenhold::core
