#pragma once

#include "sql/SqlParameter.h"

#include <chrono>
#include <string>
#include <vector>

namespace wrenhold::sql {

// A statement's text, with '?' for each parameter in order, and its time limit (zero: none).
struct SqlCommand {
    std::string Text;
    std::vector<SqlParameter> Parameters;
    std::chrono::milliseconds Timeout = std::chrono::seconds(30);
};

}  // namespace wrenhold::sql
