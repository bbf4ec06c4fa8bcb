#pragma once

#include "core/UserException.h"

#include <string>

namespace wrenhold::ondrel {

// The AWS client could not make a call or read its answer: a region that names no AWS host, an
// answer that is not what the service sends. what() is a sentence for the user.
class AwsException : public core::UserException {
public:
    using core::UserException::UserException;
};

// An AWS service answered with an error: its HTTP status, its error code (empty when it gave none)
// and its message. what() says which service answered what, and what to do about it.
class AwsServiceException : public AwsException {
public:
    AwsServiceException(std::string service, int statusCode, std::string code, std::string message);

    [[nodiscard]] int StatusCode() const noexcept { return statusCode_; }
    [[nodiscard]] const std::string& Code() const noexcept { return code_; }
    // AWS's own message, as it sent it.
    [[nodiscard]] const std::string& AwsMessage() const noexcept { return message_; }

private:
    int statusCode_;
    std::string code_;
    std::string message_;
};

// AWS refused the sign-in, or the credentials may not make the call. what() is the error code, ": "
// and AWS's message.
class AwsDeniedException : public core::UserException {
public:
    using core::UserException::UserException;
};

}  // namespace wrenhold::ondrel
