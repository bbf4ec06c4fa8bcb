#pragma once

#include "sql/SqlException.h"

#include <chrono>

namespace wrenhold::sql {

// An open or a command that ran over its time limit while its caller had not cancelled it.
// A SQL failure like any other, with the SQLSTATE of a driver time-out (HYT00).
class SqlTimeoutException : public SqlException {
public:
    explicit SqlTimeoutException(std::chrono::milliseconds limit);

    [[nodiscard]] std::chrono::milliseconds Limit() const noexcept { return limit_; }

private:
    std::chrono::milliseconds limit_;
};

}  // namespace wrenhold::sql
