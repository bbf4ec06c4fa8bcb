#pragma once

#include "core/runtime/Runtime.h"
#include "monitor/ISqlService.h"

#include <string>

namespace wrenhold::monitor::testing {

// Opens real connections for tests against a live SQL Server: the ODBC connection string given
// (driver, server, sign-in; no database) with the target's database added. The target's other
// fields are not used.
class LiveSqlService final : public ISqlService {
public:
    LiveSqlService(core::Runtime& runtime, std::string connectionString);

    [[nodiscard]] boost::asio::awaitable<std::unique_ptr<sql::ISqlConnection>> OpenAsync(
        const sql::SqlTarget& target, core::CancelToken token) override;

private:
    core::Runtime& runtime_;
    std::string connectionString_;
};

}  // namespace wrenhold::monitor::testing
