#include "app/Services/StoreReads.h"

#include "sql/SqlException.h"

#include <algorithm>
#include <exception>

namespace wrenhold::desktop {

bool IsSqlError(const ondrel::OndrelException& failure, std::initializer_list<int> numbers) {
    if (!failure.Inner()) return false;
    try {
        std::rethrow_exception(failure.Inner());
    } catch (const sql::SqlException& inner) {
        return std::ranges::find(numbers, inner.Number()) != numbers.end();
    } catch (...) {
        return false;
    }
}

}  // namespace wrenhold::desktop
