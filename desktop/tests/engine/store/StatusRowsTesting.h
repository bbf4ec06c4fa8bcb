#pragma once

#include "engine/status/MaintenanceWindow.h"
#include "sql/SqlReader.h"

#include <chrono>

namespace wrenhold::ondrel::testing {

// A time on 17 December 2026, UTC, the day the maintenance and incident tests are set on.
inline UtcTime At(int hour, int minute, int second = 0) {
    using namespace std::chrono;
    return sys_days{2026y / December / 17} + hours{hour} + minutes{minute} + seconds{second};
}

// The time as the store's datetime2 column gives it.
inline sql::SqlReader::Cell Time(UtcTime utc) { return std::chrono::time_point_cast<sql::SqlTicks>(utc); }

}  // namespace wrenhold::ondrel::testing
