#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/probes/aws/AwsResourceType.h"

namespace wrenhold::ondrel {

// An Amazon Resource Name of a watched resource, reduced to what the probe and the screens use.
// The partition is not kept. Texts compare ordinally (case counts).
struct AwsArn {
    AwsResourceType Type = AwsResourceType::Ec2Instance;
    std::string Region;   // as written; empty for an S3 bucket
    std::string Account;  // twelve digits as written; empty for an S3 bucket
    std::string Name;     // instance id ("i-..."), database identifier, bucket, queue or function name

    // The ARN in the text (trimmed) when it names one of the five watched kinds of resource,
    // otherwise nothing. Pure and safe from any thread.
    [[nodiscard]] static std::optional<AwsArn> Parse(std::string_view text);

    // The kind in words, such as "EC2 instance"; a number outside the enumeration reads as the last kind.
    [[nodiscard]] static std::string_view Words(AwsResourceType type) noexcept;

    // The name, then " in " and the region when there is one: "i-0abc12 in eu-west-1", "my-bucket".
    [[nodiscard]] std::string Short() const;

    friend bool operator==(const AwsArn&, const AwsArn&) = default;
};

}  // namespace wrenhold::ondrel
