#pragma once

#include "engine/project/OndrelException.h"

#include <string>

namespace wrenhold::ondrel {

// This machine could not send an echo or read its answer: ICMP sockets are not allowed here, or
// the system refused one for a reason of its own. The message is one or two finished sentences.
class PingException : public OndrelException {
public:
    explicit PingException(const std::string& message) : OndrelException(message) {}
};

}  // namespace wrenhold::ondrel
