#pragma once

#include "core/UserException.h"

namespace wrenhold::assistant {

// A failure of the assistant that the user can act on; its message is one or two finished
// sentences that screens show unchanged. The inner error keeps the cause for logs.
class AssistantException : public core::UserException {
public:
    using core::UserException::UserException;
};

}  // namespace wrenhold::assistant
