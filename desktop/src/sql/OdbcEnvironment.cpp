#include "sql/OdbcEnvironment.h"

#include "core/text/Text.h"
#include "sql/OdbcHandle.h"
#include "sql/OdbcText.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace wrenhold::sql {

namespace {

OdbcHandle MakeEnvironment() {
    OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    environment.Check(SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_OV_ODBC3_80)), 0));
    return environment;
}

bool IsDriverRegistered(std::string_view wanted) {
    const SQLHENV environment = SharedOdbcEnvironment();
    std::array<SQLWCHAR, 256> name{};
    std::array<SQLWCHAR, 1024> attributes{};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (Succeeded(SQLDriversW(environment, direction, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                 &nameLength, attributes.data(), static_cast<SQLSMALLINT>(attributes.size()),
                                 &attributesLength))) {
        if (FromSqlWide(name.data(), static_cast<std::size_t>(nameLength)) == wanted) return true;
        direction = SQL_FETCH_NEXT;
    }
    return false;
}

}  // namespace

SQLHENV SharedOdbcEnvironment() {
    static const OdbcHandle environment = MakeEnvironment();
    return environment.Get();
}

bool IsMicrosoftOdbcDriver(std::string_view driver) {
    return text::StartsWithIgnoreCase(driver, "ODBC Driver") && text::EndsWithIgnoreCase(driver, "for SQL Server");
}

std::string ChooseOdbcDriver() {
    if (const char* setting = std::getenv(OdbcDriverVariable); setting != nullptr && !text::IsBlank(setting)) {
        return std::string(text::Trim(setting));
    }
    return IsDriverRegistered(MicrosoftOdbcDriver) ? MicrosoftOdbcDriver : FreeTdsOdbcDriver;
}

std::optional<std::filesystem::path> ChooseSqlCaFile() {
    const char* setting = std::getenv(SqlCaFileVariable);
    if (setting == nullptr || text::IsBlank(setting)) return std::nullopt;
    return std::filesystem::path(std::string(text::Trim(setting)));
}

}  // namespace wrenhold::sql
