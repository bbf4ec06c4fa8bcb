#include "sql/SqlReader.h"

#include "sql/OdbcHandle.h"
#include "sql/OdbcText.h"
#include "sql/SqlException.h"

#include <sqlext.h>

#include <fmt/format.h>

#include <array>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace wrenhold::sql {

namespace {

enum class CellKind { Integer, Number, Text, Bytes, Time };

CellKind KindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
            return CellKind::Integer;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
            return CellKind::Number;
        case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
            return CellKind::Bytes;
        case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_DATE:
            return CellKind::Time;
        default:
            return CellKind::Text;  // text, decimals and anything else, as the server words them
    }
}

void Check(SQLHSTMT statement, SQLRETURN result) { CheckOdbc(SQL_HANDLE_STMT, statement, result); }

// A fixed-size value; false when it is NULL.
template <typename T>
bool ReadFixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    SQLLEN indicator = 0;
    Check(statement, SQLGetData(statement, column, cType, &value, sizeof(value), &indicator));
    return indicator != SQL_NULL_DATA;
}

// A value of any length, read in pieces: the driver says how much is left, or only that more is left.
// False when it is NULL.
template <typename Out>
bool ReadLong(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, Out& out) {
    using Unit = typename Out::value_type;
    constexpr std::size_t terminator = std::is_same_v<Unit, SQLWCHAR> ? 1 : 0;  // text ends in a NUL
    std::array<Unit, 8192> piece{};
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result =
            SQLGetData(statement, column, cType, piece.data(), static_cast<SQLLEN>(sizeof(piece)), &indicator);
        if (result == SQL_NO_DATA) return true;
        Check(statement, result);
        if (indicator == SQL_NULL_DATA) return false;
        const std::size_t room = piece.size() - terminator;
        const std::size_t units = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) / sizeof(Unit) > room
                                      ? room
                                      : static_cast<std::size_t>(indicator) / sizeof(Unit);
        out.insert(out.end(), piece.data(), piece.data() + units);
        if (result == SQL_SUCCESS) return true;
    }
}

SqlDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& t) {
    using namespace std::chrono;
    const sys_days day{year{t.year} / month{t.month} / std::chrono::day{t.day}};
    return SqlDateTime{day} + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
           duration_cast<SqlTicks>(nanoseconds{t.fraction});
}

SqlReader::Cell ReadCell(SQLHSTMT statement, SQLUSMALLINT column, CellKind kind) {
    switch (kind) {
        case CellKind::Integer: {
            std::int64_t value = 0;
            if (ReadFixed(statement, column, SQL_C_SBIGINT, value)) return value;
            return std::monostate{};
        }
        case CellKind::Number: {
            double value = 0;
            if (ReadFixed(statement, column, SQL_C_DOUBLE, value)) return value;
            return std::monostate{};
        }
        case CellKind::Time: {
            SQL_TIMESTAMP_STRUCT value{};
            if (ReadFixed(statement, column, SQL_C_TYPE_TIMESTAMP, value)) return FromTimestamp(value);
            return std::monostate{};
        }
        case CellKind::Bytes: {
            SqlBytes value;
            if (ReadLong(statement, column, SQL_C_BINARY, value)) return value;
            return std::monostate{};
        }
        case CellKind::Text: {
            SqlWideString value;
            if (ReadLong(statement, column, SQL_C_WCHAR, value)) return FromSqlWide(value.data(), value.size());
            return std::monostate{};
        }
    }
    return std::monostate{};
}

const char* KindName(const SqlReader::Cell& cell) {
    switch (cell.index()) {
        case 1: return "a whole number";
        case 2: return "a floating-point number";
        case 3: return "text";
        case 4: return "binary data";
        default: return "a date and time";
    }
}

}  // namespace

SqlReader::SqlReader(std::vector<std::string> names, std::vector<std::vector<Cell>> rows)
    : names_(std::move(names)), rows_(std::move(rows)) {
    for (const std::vector<Cell>& row : rows_) {
        if (row.size() != names_.size()) {
            throw std::invalid_argument(
                fmt::format("A row has {} cells for {} columns; give one cell per column.", row.size(), names_.size()));
        }
    }
}

SqlReader SqlReader::ReadAll(SQLHSTMT statement) {
    SqlReader reader;
    SQLSMALLINT columns = 0;
    Check(statement, SQLNumResultCols(statement, &columns));
    std::vector<CellKind> kinds;
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
        std::array<SQLWCHAR, 256> name{};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(statement, SQLDescribeColW(statement, column, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                         &nameLength, &sqlType, &size, &digits, &nullable));
        reader.names_.push_back(FromSqlWide(name.data(), std::min<std::size_t>(static_cast<std::size_t>(nameLength),
                                                                                name.size() - 1)));
        kinds.push_back(KindOf(sqlType));
    }
    if (columns == 0) return reader;
    for (SQLRETURN result = SQLFetch(statement); result != SQL_NO_DATA; result = SQLFetch(statement)) {
        Check(statement, result);
        std::vector<Cell> row;
        row.reserve(kinds.size());
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            row.push_back(ReadCell(statement, static_cast<SQLUSMALLINT>(i + 1), kinds[i]));
        }
        reader.rows_.push_back(std::move(row));
    }
    return reader;
}

const std::string& SqlReader::GetName(std::size_t column) const {
    if (column >= names_.size()) {
        throw SqlException(fmt::format("The query has {} columns; there is no column {}.", names_.size(), column + 1),
                           "07009", 0);
    }
    return names_[column];
}

bool SqlReader::Read() noexcept {
    if (next_ >= rows_.size()) {
        next_ = rows_.size() + 1;
        return false;
    }
    ++next_;
    return true;
}

const SqlReader::Cell& SqlReader::At(std::size_t column) const {
    if (next_ == 0 || next_ > rows_.size()) {
        throw SqlException("There is no current row. Call Read and check that it gave a row first.", "24000", 0);
    }
    static_cast<void>(GetName(column));
    return rows_[next_ - 1][column];
}

template <typename T>
const T& SqlReader::As(std::size_t column, const char* kind) const {
    const Cell& cell = At(column);
    if (const auto* value = std::get_if<T>(&cell)) return *value;
    if (std::holds_alternative<std::monostate>(cell)) {
        throw SqlException(fmt::format("Column {} ({}) is NULL; check IsNull before reading it.", column + 1, names_[column]),
                           "22002", 0);
    }
    throw SqlException(fmt::format("Column {} ({}) holds {}, not {}.", column + 1, names_[column], KindName(cell), kind),
                       "07006", 0);
}

bool SqlReader::IsNull(std::size_t column) const { return std::holds_alternative<std::monostate>(At(column)); }

std::int64_t SqlReader::GetInt64(std::size_t column) const { return As<std::int64_t>(column, "a whole number"); }

namespace {
template <typename T>
T Narrow(std::int64_t value, std::size_t column) {
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        throw SqlException(fmt::format("Column {} holds {}, which is out of range for the type asked for.", column + 1, value),
                           "22003", 0);
    }
    return static_cast<T>(value);
}
}  // namespace

std::int32_t SqlReader::GetInt32(std::size_t column) const { return Narrow<std::int32_t>(GetInt64(column), column); }
std::uint8_t SqlReader::GetByte(std::size_t column) const { return Narrow<std::uint8_t>(GetInt64(column), column); }
bool SqlReader::GetBoolean(std::size_t column) const { return GetInt64(column) != 0; }
double SqlReader::GetDouble(std::size_t column) const { return As<double>(column, "a floating-point number"); }
const std::string& SqlReader::GetString(std::size_t column) const { return As<std::string>(column, "text"); }
const SqlBytes& SqlReader::GetBytes(std::size_t column) const { return As<SqlBytes>(column, "binary data"); }
SqlDateTime SqlReader::GetDateTime(std::size_t column) const { return As<SqlDateTime>(column, "a date and time"); }

}  // namespace wrenhold::sql
