#include "engine/probes/aws/AwsErrors.h"

#include "core/text/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace wrenhold::ondrel {
namespace {

constexpr int TooManyRequests = 429;
constexpr int FirstServerError = 500;

// The codes by which the services say that they limit the caller's rate.
constexpr std::array<std::string_view, 6> ThrottlingCodes{"Throttling",           "ThrottlingException",
                                                          "RequestLimitExceeded", "TooManyRequestsException",
                                                          "SlowDown",             "RequestThrottled"};

// What the user can do about an error of this status and code.
std::string_view Advice(int status, std::string_view code) {
    if (status == TooManyRequests || std::ranges::find(ThrottlingCodes, code) != ThrottlingCodes.end()) {
        return "AWS limits how often this account may call it; check this monitor less often, or try again later.";
    }
    if (status >= FirstServerError) return "AWS had a problem of its own; try again later.";
    return "Check the monitor's resource name and region.";
}

std::string Describe(std::string_view service, int status, std::string_view code, std::string_view message) {
    std::string said(text::Trim(message));
    while (!said.empty() && said.back() == '.') said.pop_back();
    if (said.empty()) said = "no reason given";
    const std::string what = code.empty() ? std::string() : " " + std::string(code);
    return fmt::format("{} answered {}{}: {}. {}", service, status, what, said, Advice(status, code));
}

}  // namespace

AwsServiceException::AwsServiceException(std::string service, int statusCode, std::string code, std::string message)
    : AwsException(Describe(service, statusCode, code, message)),
      statusCode_(statusCode),
      code_(std::move(code)),
      message_(std::move(message)) {}

}  // namespace wrenhold::ondrel
