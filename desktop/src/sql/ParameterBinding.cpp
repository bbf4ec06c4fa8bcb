#include "sql/ParameterBinding.h"

#include "sql/OdbcHandle.h"
#include "sql/SqlException.h"

#include <fmt/format.h>

#include <algorithm>

namespace wrenhold::sql {

namespace {

SQL_TIMESTAMP_STRUCT ToTimestamp(SqlDateTime value) {
    using namespace std::chrono;
    const auto day = floor<days>(value);
    const year_month_day date{day};
    const hh_mm_ss<SqlTicks> time{value - day};
    SQL_TIMESTAMP_STRUCT timestamp{};
    timestamp.year = static_cast<SQLSMALLINT>(static_cast<int>(date.year()));
    timestamp.month = static_cast<SQLUSMALLINT>(static_cast<unsigned>(date.month()));
    timestamp.day = static_cast<SQLUSMALLINT>(static_cast<unsigned>(date.day()));
    timestamp.hour = static_cast<SQLUSMALLINT>(time.hours().count());
    timestamp.minute = static_cast<SQLUSMALLINT>(time.minutes().count());
    timestamp.second = static_cast<SQLUSMALLINT>(time.seconds().count());
    timestamp.fraction = static_cast<SQLUINTEGER>(duration_cast<nanoseconds>(time.subseconds()).count());
    return timestamp;
}

void TooLong(std::size_t index, std::size_t length, std::string_view unit) {
    throw SqlException(fmt::format("Parameter {} is longer than its column's {} {}. Shorten the value or widen the column.",
                                   index + 1, length, unit),
                       "22001", 0);
}

}  // namespace

ParameterBinding::ParameterBinding(SQLHSTMT statement, const std::vector<SqlParameter>& parameters)
    : buffers_(parameters.size()) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const SqlParameter& parameter = parameters[i];
        Buffer& buffer = buffers_[i];
        SQLSMALLINT cType = SQL_C_DEFAULT;
        SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;
        SQLPOINTER data = nullptr;
        SQLLEN bufferLength = 0;
        const auto* integer = std::get_if<std::int64_t>(&parameter.Get());
        switch (parameter.Type()) {
            case SqlType::Int:
                cType = SQL_C_SLONG, sqlType = SQL_INTEGER, data = &buffer.int32;
                if (integer) buffer.int32 = static_cast<std::int32_t>(*integer);
                break;
            case SqlType::BigInt:
                cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &buffer.int64;
                if (integer) buffer.int64 = *integer;
                break;
            case SqlType::TinyInt:
                cType = SQL_C_UTINYINT, sqlType = SQL_TINYINT, data = &buffer.byte;
                if (integer) buffer.byte = static_cast<std::uint8_t>(*integer);
                break;
            case SqlType::Bit:
                cType = SQL_C_BIT, sqlType = SQL_BIT, data = &buffer.byte, columnSize = 1;
                if (integer) buffer.byte = *integer != 0 ? 1 : 0;
                break;
            case SqlType::Float:
                cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, data = &buffer.number, columnSize = 53;
                if (const auto* number = std::get_if<double>(&parameter.Get())) buffer.number = *number;
                break;
            case SqlType::DateTime2:
                cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, data = &buffer.timestamp;
                columnSize = 27, digits = 7;
                if (const auto* time = std::get_if<SqlDateTime>(&parameter.Get())) buffer.timestamp = ToTimestamp(*time);
                break;
            case SqlType::NVarChar:
                if (const auto* text = std::get_if<std::string>(&parameter.Get())) buffer.text = ToSqlWide(*text);
                if (parameter.Length() != 0 && buffer.text.size() > parameter.Length()) {
                    TooLong(i, parameter.Length(), "characters");
                }
                cType = SQL_C_WCHAR, data = buffer.text.data();
                sqlType = parameter.Length() == 0 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                columnSize = parameter.Length() == 0 ? std::max<SQLULEN>(buffer.text.size(), 1) : parameter.Length();
                bufferLength = static_cast<SQLLEN>(buffer.text.size() * sizeof(SQLWCHAR));
                buffer.indicator = bufferLength;
                break;
            case SqlType::VarBinary:
                if (const auto* bytes = std::get_if<SqlBytes>(&parameter.Get())) buffer.bytes = *bytes;
                if (parameter.Length() != 0 && buffer.bytes.size() > parameter.Length()) {
                    TooLong(i, parameter.Length(), "bytes");
                }
                cType = SQL_C_BINARY, data = buffer.bytes.data();
                sqlType = parameter.Length() == 0 ? SQL_LONGVARBINARY : SQL_VARBINARY;
                columnSize = parameter.Length() == 0 ? std::max<SQLULEN>(buffer.bytes.size(), 1) : parameter.Length();
                bufferLength = static_cast<SQLLEN>(buffer.bytes.size());
                buffer.indicator = bufferLength;
                break;
        }
        if (parameter.IsNull()) buffer.indicator = SQL_NULL_DATA;
        CheckOdbc(SQL_HANDLE_STMT, statement,
                  SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                                   columnSize, digits, data, bufferLength, &buffer.indicator));
    }
}

}  // namespace wrenhold::sql
