#pragma once

#include "sql/SqlParameter.h"

#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wrenhold::sql {

// The rows a query gave, read whole while the statement ran, so that reading them never blocks.
// Read() moves to the next row (first call: the first row); the getters take a column's position.
// A getter on NULL, or on a column of another kind, throws SqlException; ask IsNull first.
class SqlReader {
public:
    using Cell = SqlParameter::Value;

    SqlReader() = default;
    // Rows given whole, one cell per name in each; such as a stand-in connection's answer.
    SqlReader(std::vector<std::string> names, std::vector<std::vector<Cell>> rows);

    // Reads every row of the executed statement.
    [[nodiscard]] static SqlReader ReadAll(SQLHSTMT statement);

    [[nodiscard]] std::size_t FieldCount() const noexcept { return names_.size(); }
    [[nodiscard]] const std::string& GetName(std::size_t column) const;
    [[nodiscard]] std::size_t RowCount() const noexcept { return rows_.size(); }
    bool Read() noexcept;

    [[nodiscard]] bool IsNull(std::size_t column) const;
    // The column's value whatever its type, for a caller that converts it itself.
    [[nodiscard]] const Cell& GetValue(std::size_t column) const { return At(column); }
    [[nodiscard]] std::int32_t GetInt32(std::size_t column) const;
    [[nodiscard]] std::int64_t GetInt64(std::size_t column) const;
    [[nodiscard]] std::uint8_t GetByte(std::size_t column) const;
    [[nodiscard]] bool GetBoolean(std::size_t column) const;
    [[nodiscard]] double GetDouble(std::size_t column) const;
    [[nodiscard]] const std::string& GetString(std::size_t column) const;
    [[nodiscard]] const SqlBytes& GetBytes(std::size_t column) const;
    [[nodiscard]] SqlDateTime GetDateTime(std::size_t column) const;

private:
    [[nodiscard]] const Cell& At(std::size_t column) const;
    template <typename T>
    [[nodiscard]] const T& As(std::size_t column, const char* kind) const;

    std::vector<std::string> names_;
    std::vector<std::vector<Cell>> rows_;
    std::size_t next_ = 0;  // one past the current row
};

}  // namespace wrenhold::sql
