#pragma once

#include <string>

#include "core/UserException.h"

namespace wrenhold::ondrel {

// A request to a device that got no usable answer: no answer within the attempts, or a port where
// nothing takes SNMP. Not an OndrelException, so a caller can tell a silent device from a wrong one.
class SnmpTimeoutException : public core::UserException {
public:
    explicit SnmpTimeoutException(const std::string& message) : core::UserException(message) {}
};

}  // namespace wrenhold::ondrel
