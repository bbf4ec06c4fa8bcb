#pragma once

#include "core/UserException.h"

#include <string>

namespace wrenhold::core {

// A saved secret cannot be used here: it is for another project or server, or the record of what
// each secret is for cannot be read or written. The message says which and what to do.
class SecretBindingException : public UserException {
public:
    explicit SecretBindingException(const std::string& message) : UserException(message) {}
};

}  // namespace wrenhold::core
