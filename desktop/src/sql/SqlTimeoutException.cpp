#include "sql/SqlTimeoutException.h"

#include <fmt/format.h>

namespace wrenhold::sql {

SqlTimeoutException::SqlTimeoutException(std::chrono::milliseconds limit)
    : SqlException(fmt::format("SQL Server did not answer within {} ms. Check that the server is reachable and "
                               "not overloaded, then try again.",
                               limit.count()),
                   "HYT00", 0),
      limit_(limit) {}

}  // namespace wrenhold::sql
