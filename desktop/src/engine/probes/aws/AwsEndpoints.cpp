#include "engine/probes/aws/AwsEndpoints.h"

#include "engine/probes/aws/AwsErrors.h"

#include <fmt/format.h>

#include <algorithm>

namespace wrenhold::ondrel {
namespace {

bool IsRegionName(std::string_view region) {
    return !region.empty() && std::ranges::all_of(region, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}  // namespace

std::string AwsEndpoints::Of(std::string_view service, std::string_view region) const {
    if (!IsRegionName(region)) {
        throw AwsException(fmt::format("\"{}\" is not an AWS region. Write the region in lower case, such as eu-west-1.",
                                       region));
    }
    if (base_) return *base_;
    const std::string_view domain = region.starts_with("cn-") ? "amazonaws.com.cn" : "amazonaws.com";
    return fmt::format("https://{}.{}.{}", service, region, domain);
}

}  // namespace wrenhold::ondrel
