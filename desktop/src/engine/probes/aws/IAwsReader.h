#pragma once

#include "core/runtime/CancelToken.h"
#include "engine/probes/aws/AwsCredentials.h"
#include "engine/probes/aws/AwsFound.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <optional>
#include <string>

namespace wrenhold::ondrel {

// The facts the AWS probe judges a resource by, one read per watched kind. Each read gives none
// when AWS says the resource does not exist, fails with AwsDeniedException when AWS refuses the
// sign-in or the call, and otherwise with the failure of the call (AwsServiceException, AwsException,
// HttpException, OperationCanceledException). Safe for concurrent reads.
class IAwsReader {
public:
    virtual ~IAwsReader() = default;

    [[nodiscard]] virtual boost::asio::awaitable<std::optional<Ec2Found>> InstanceAsync(
        const AwsCredentials& credentials, std::string region, std::string instanceId, core::CancelToken cancel) = 0;
    [[nodiscard]] virtual boost::asio::awaitable<std::optional<RdsFound>> DatabaseAsync(
        const AwsCredentials& credentials, std::string region, std::string identifier, core::CancelToken cancel) = 0;
    // The region the bucket lives in.
    [[nodiscard]] virtual boost::asio::awaitable<std::optional<std::string>> BucketRegionAsync(
        const AwsCredentials& credentials, std::string bucket, core::CancelToken cancel) = 0;
    [[nodiscard]] virtual boost::asio::awaitable<std::optional<SqsFound>> QueueAsync(
        const AwsCredentials& credentials, std::string region, std::string account, std::string queue,
        core::CancelToken cancel) = 0;
    [[nodiscard]] virtual boost::asio::awaitable<std::optional<LambdaFound>> FunctionAsync(
        const AwsCredentials& credentials, std::string region, std::string function, core::CancelToken cancel) = 0;

protected:
    IAwsReader() = default;
    IAwsReader(const IAwsReader&) = default;
    IAwsReader& operator=(const IAwsReader&) = default;
};

}  // namespace wrenhold::ondrel
