#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wrenhold::ondrel {

// What EC2 says of an instance. Each text is empty when EC2 did not say it.
struct Ec2Found {
    std::string State;           // running, stopped, ...
    std::string InstanceStatus;  // ok, impaired, initializing, insufficient-data, not-applicable
    std::string SystemStatus;    // the same words

    friend bool operator==(const Ec2Found&, const Ec2Found&) = default;
};

// What RDS says of a database instance.
struct RdsFound {
    std::string Status;  // available, backing-up, ...; empty when not said
    std::string Engine;  // empty when not said
    std::optional<std::string> Endpoint;  // address ":" port; none without an endpoint

    friend bool operator==(const RdsFound&, const RdsFound&) = default;
};

// What SQS says of a queue.
struct SqsFound {
    std::int64_t Waiting = 0;   // approximately, messages waiting to be received
    std::int64_t InFlight = 0;  // approximately, messages received but not yet deleted
    // The dead-letter queue's name, or its ARN as written when that is no ARN of a queue; none
    // without a redrive policy that names one.
    std::optional<std::string> DeadLetterQueue;
    // Messages waiting in the dead-letter queue; none when it could not be read.
    std::optional<std::int64_t> DeadLetters;

    friend bool operator==(const SqsFound&, const SqsFound&) = default;
};

// What Lambda and CloudWatch say of a function.
struct LambdaFound {
    std::string State;  // Pending, Active, Inactive, Failed; empty when not said
    std::optional<std::string> StateReason;
    std::string LastUpdate;  // Successful, Failed, InProgress; empty when not said
    // Sums of the metrics over the last hour.
    double Invocations = 0;
    double Errors = 0;
    double Throttles = 0;

    friend bool operator==(const LambdaFound&, const LambdaFound&) = default;
};

}  // namespace wrenhold::ondrel
