#pragma once

#include "core/http/HttpException.h"

#include <cstddef>
#include <string>

namespace wrenhold::core::http {

// An answer whose body went on beyond the most its request reads (see TimedHttpClient). No
// answer the program asks for comes near its bound, so the address is not the server it should be.
// A request failure like any other HttpException.
class HttpAnswerTooLargeException : public HttpException {
public:
    // The host the request went to (empty when unknown) and the bound the body went beyond.
    HttpAnswerTooLargeException(const std::string& host, std::size_t limit);

    [[nodiscard]] std::size_t Limit() const noexcept { return limit_; }

private:
    std::size_t limit_;
};

}  // namespace wrenhold::core::http
