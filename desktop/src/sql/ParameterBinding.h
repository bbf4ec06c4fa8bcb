#pragma once

#include "sql/OdbcText.h"
#include "sql/SqlParameter.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace wrenhold::sql {

// Binds a command's parameters to a statement and keeps the buffers the driver reads at execution;
// it must outlive the statement's execution and must not move once bound.
class ParameterBinding {
public:
    // Throws SqlException when a value does not fit its declared length or the driver refuses it.
    ParameterBinding(SQLHSTMT statement, const std::vector<SqlParameter>& parameters);
    ParameterBinding(const ParameterBinding&) = delete;
    ParameterBinding& operator=(const ParameterBinding&) = delete;
    ~ParameterBinding() = default;

private:
    struct Buffer {
        SQLLEN indicator = 0;
        std::int32_t int32 = 0;
        std::int64_t int64 = 0;
        std::uint8_t byte = 0;
        double number = 0;
        SQL_TIMESTAMP_STRUCT timestamp{};
        SqlWideString text;
        SqlBytes bytes;
    };

    std::vector<Buffer> buffers_;
};

}  // namespace wrenhold::sql
