#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// Where the AWS services of a region answer: "https://" + service + "." + region + ".amazonaws.com"
// (".amazonaws.com.cn" for the China regions). Tests give a base address of their own, such as a
// loopback HTTPS server, which then serves every service of every region.
class AwsEndpoints {
public:
    explicit AwsEndpoints(std::optional<std::string> base = std::nullopt) : base_(std::move(base)) {}

    // The address of the service in the region, without a path. The region must be written in
    // lower-case ASCII letters, digits and hyphens only, since it becomes part of a host name; any
    // other region is refused with AwsException, so that no text from an ARN or from an answer can
    // send a signed request to another host.
    [[nodiscard]] std::string Of(std::string_view service, std::string_view region) const;

private:
    std::optional<std::string> base_;
};

}  // namespace wrenhold::ondrel
