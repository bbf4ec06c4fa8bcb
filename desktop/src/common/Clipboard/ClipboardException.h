#pragma once

#include "core/UserException.h"

namespace wrenhold::desktop {

// The clipboard did not take a text; the message says so.
class ClipboardException : public core::UserException {
public:
    using UserException::UserException;
};

}  // namespace wrenhold::desktop
